// The portable models of the user-interface layer: a list's revision (what
// the list-view binding relies on), placement in the work area with twips,
// and the beeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/models/beeps.h"
#include "ui/models/placement.h"
#include "ui/models/result_list_model.h"

namespace karvo {
namespace {

// A view shows a list again only when its revision moved: every change must
// move it, and a write that changes nothing must not (or views would redraw
// on every refresh).
TEST(ResultListRevision, MovesOnEveryChangeAndOnlyThen) {
  struct Case {
    const char* what;
    std::function<void(ResultListModel&)> change;
    bool changes;
  };
  const std::vector<Case> cases = {
      {"add a row", [](ResultListModel& l) { l.AddRow({"c"}); }, true},
      {"remove a row", [](ResultListModel& l) { l.RemoveRow(1); }, true},
      {"remove past the end", [](ResultListModel& l) { l.RemoveRow(9); }, false},
      {"clear", [](ResultListModel& l) { l.Clear(); }, true},
      {"write another text", [](ResultListModel& l) { l.SetCell(1, 1, "x"); }, true},
      {"write the same text", [](ResultListModel& l) { l.SetCell(1, 1, "a2"); }, false},
      {"write past the columns", [](ResultListModel& l) { l.SetCell(1, 5, "x"); }, false},
      {"colour a row", [](ResultListModel& l) { l.SetColor(2, kRowTextBlue); }, true},
      {"colour it as it is", [](ResultListModel& l) { l.SetColor(2, kRowTextDefault); }, false},
      {"select", [](ResultListModel& l) { l.SetSelected(1, true); }, true},
      {"select the selected", [](ResultListModel& l) { l.SetSelected(2, true); }, false},
      {"tag", [](ResultListModel& l) { l.SetTag(1, "Delete|x"); }, true},
      {"move the current row", [](ResultListModel& l) { l.SetCurrentRow(1); }, true},
      {"current row stays", [](ResultListModel& l) { l.SetCurrentRow(2); }, false},
      {"sort", [](ResultListModel& l) { l.SortByColumn(0); }, true},
      {"disable", [](ResultListModel& l) { l.SetEnabled(false); }, true},
      {"enable the enabled", [](ResultListModel& l) { l.SetEnabled(true); }, false},
  };
  for (const Case& c : cases) {
    ResultListModel list("LVDetect", {{"Name", 10}, {"Path", 10}});
    list.AddRow({"a", "a2"});
    list.AddRow({"b", "b2"}, 0, {}, /*selected=*/true);  // row 2 is current
    const uint64_t before = list.revision();
    c.change(list);
    EXPECT_EQ(list.revision() != before, c.changes) << c.what;
  }
}

TEST(ResultList, RowsKeepTheirColumnsAndTheCurrentRowFollowsRemovals) {
  ResultListModel list("LVProcDet", {{"Scan Name", 10}, {"Process Name", 10}, {"PID", 10}});
  list.AddRow({"one"});
  list.AddRow({"two", "b.exe", "12", "extra"});
  list.AddRow({"three", "c.exe", "13"});
  EXPECT_EQ(list.Row(1)->cells, (std::vector<std::string>{"one", "", ""}));
  EXPECT_EQ(list.Row(2)->cells.size(), 3u);  // past the last column: dropped
  EXPECT_EQ(list.current_row(), 3u);
  list.RemoveRow(1);
  EXPECT_EQ(list.current_row(), 2u);  // the same row, one up
  list.RemoveRow(2);
  EXPECT_EQ(list.current_row(), 0u);  // the current row went
  EXPECT_EQ(list.Row(2), nullptr);
  EXPECT_EQ(list.Cell(1, 0), "two");
}

TEST(Placement, TheTaskbarComesOffTheSideItSitsOn) {
  const Rect desktop{0, 0, 1024, 768};
  struct Case {
    Rect taskbar;
    Rect area;
  } cases[] = {
      {{0, 738, 1024, 768}, {0, 0, 1024, 738}},   // bottom
      {{0, 0, 1024, 30}, {0, 30, 1024, 768}},     // top
      {{964, 0, 1024, 768}, {0, 0, 964, 768}},    // right
      {{0, 0, 60, 768}, {60, 0, 1024, 768}},      // left
      {{-2, -2, 1026, 28}, {0, 30, 1024, 768}},   // top, drawn past the edges
  };
  for (const Case& c : cases) EXPECT_EQ(WorkArea(desktop, c.taskbar), c.area);
  EXPECT_EQ(WorkArea(desktop, std::nullopt), desktop);
}

TEST(Placement, CentreAndBottomRight) {
  const Rect area{0, 0, 1024, 738};
  EXPECT_EQ(CentreIn(area, 430, 51), (Point{297, 343}));
  EXPECT_EQ(BottomRightIn(area, 208, 73), (Point{816, 665}));
  EXPECT_EQ(BottomRightIn(Rect{60, 0, 1024, 768}, 100, 100), (Point{924, 668}));
}

TEST(Placement, TwipsAndPixels) {
  EXPECT_EQ(TwipsPerPixel(96), 15);
  EXPECT_EQ(TwipsPerPixel(120), 12);
  EXPECT_EQ(TwipsPerPixel(0), 15);
  EXPECT_EQ(TwipsToPixels(6450, 15), 430);
  EXPECT_EQ(TwipsToPixels(765, 15), 51);
  EXPECT_EQ(TwipsToPixels(-1612, 15), -107);
  EXPECT_EQ(PixelsToTwips(768, 15), 11520);
}

class RecordingBeeper final : public Beeper {
 public:
  void Tone(unsigned hertz, unsigned milliseconds) override {
    tones.emplace_back(hertz, milliseconds);
  }
  std::vector<std::pair<unsigned, unsigned>> tones;
};

using Tones = std::vector<std::pair<unsigned, unsigned>>;

// Both beeps set BeepPlayed whatever the option says; the option decides
// only the tones.
TEST(Beeps, TheSoundOptionDecidesTheTonesAndBeepPlayedIsAlwaysSet) {
  const Tones warning = {{800, 80}, {500, 80}};
  const Tones detection = {{1500, 20}, {1600, 20}, {1700, 20}, {1800, 20}, {1900, 20}, {2000, 20}};
  struct Case {
    const char* sndmess;
    Tones warning;
    Tones detection;
  };
  // The warning sounds only while the option is "0"; the detection beep
  // unless it is "1" (an empty option, as a missing value reads, sounds it).
  const Case cases[] = {{"0", warning, detection}, {"1", {}, {}}, {"", {}, detection}};
  for (const Case& c : cases) {
    RecordingBeeper warning_beeper, detection_beeper;
    bool warning_played = false, detection_played = false;
    WarningBeep(c.sndmess, warning_beeper, warning_played);
    DetectionBeep(c.sndmess, detection_beeper, detection_played);
    EXPECT_TRUE(warning_played) << c.sndmess;
    EXPECT_TRUE(detection_played) << c.sndmess;
    EXPECT_EQ(warning_beeper.tones, c.warning) << c.sndmess;
    EXPECT_EQ(detection_beeper.tones, c.detection) << c.sndmess;
  }
}

}  // namespace
}  // namespace karvo
