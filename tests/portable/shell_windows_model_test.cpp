// The models behind the shell's windows: the splash steps, the message
// box's layout and typing, the status popup's slide and the tray host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "shell/models/message_box_model.h"
#include "shell/models/splash_model.h"
#include "shell/models/status_popup_model.h"
#include "shell/models/tray_model.h"

namespace karvo {
namespace {

TEST(Splash, CountsToOneHundredInTwentyStepsWithItsTexts) {
  SplashModel splash;
  ProgramStateModel state;
  std::vector<std::pair<int, std::string>> process_changes;
  int steps = 0;
  std::string previous = splash.process_line;
  std::vector<std::string> load_lines;
  while (!splash.closed && steps < 100) {
    SplashTickResult r = SplashTick(splash, state);
    ++steps;
    load_lines.push_back(splash.load_line);
    if (splash.process_line != previous) process_changes.emplace_back(splash.bar, splash.process_line);
    previous = splash.process_line;
    EXPECT_EQ(r.close, splash.bar == 100);
    EXPECT_EQ(state.startup_done, splash.bar == 100);
  }
  EXPECT_EQ(steps, 20);
  ASSERT_EQ(load_lines.size(), 20u);
  EXPECT_EQ(load_lines[0], "Loading KARVO Guard : 5% of 100%");
  EXPECT_EQ(load_lines[9], "Loading KARVO Guard : 50% of 100%");
  EXPECT_EQ(load_lines[19], "Loading KARVO Guard : 100% of 100%");
  const std::vector<std::pair<int, std::string>> expected = {
      {10, "Initializing KARVO Guard System...."},
      {50, " Accesing Windows Registry...."},
      {85, "Completing KARVO Guard Registry System..."}};
  EXPECT_EQ(process_changes, expected);
}

TEST(Splash, TheClosingStepShowsThePopupOnlyOnce) {
  ProgramStateModel state;
  SplashModel first;
  first.bar = 95;
  SplashTickResult r = SplashTick(first, state);
  EXPECT_TRUE(r.close);
  EXPECT_TRUE(r.show_popup);
  EXPECT_TRUE(state.popup_shown);
  // A closed splash does nothing more.
  EXPECT_FALSE(SplashTick(first, state).close);
  EXPECT_EQ(first.bar, 100);

  SplashModel second;
  second.bar = 95;
  r = SplashTick(second, state);
  EXPECT_TRUE(r.close);
  EXPECT_FALSE(r.show_popup);
}

TEST(MessageBoxLayout, FollowsTheMessageLength) {
  // A 40-character message gives a label 9675 twips wide and a box 6450
  // twips wide; the label is centred on the box, OK too (its 1035 twips),
  // and Cancel sits 15 twips right of OK.
  MessageBoxLayout forty = LayoutMessageBox(40, true);
  EXPECT_EQ(forty.label_width, 9675);
  EXPECT_EQ(forty.box_width, 6450);
  EXPECT_EQ(forty.label_left, -1612);
  EXPECT_EQ(forty.ok_left, 2707);
  EXPECT_EQ(forty.cancel_left, 3757);
  EXPECT_EQ(forty.box_height, 765);

  // The start-up failure message, 73 characters.
  MessageBoxLayout start_failure = LayoutMessageBox(73, false);
  EXPECT_EQ(start_failure.label_width, 17100);
  EXPECT_EQ(start_failure.box_width, 11400);
  EXPECT_FALSE(start_failure.cancel_visible);
}

TEST(MessageBoxLayout, ShortMessagesKeepBothButtonsInsideTheBox) {
  for (size_t n : {0u, 1u, 5u, 19u}) {
    MessageBoxLayout l = LayoutMessageBox(n, true);
    EXPECT_EQ(l.box_width, kMessageBoxMinWidth) << n;
    EXPECT_GE(l.ok_left, kMessageBoxMargin) << n;
    EXPECT_LE(l.cancel_left + kMessageBoxButtonWidth, l.box_width - kMessageBoxMargin) << n;
  }
  EXPECT_GT(LayoutMessageBox(20, true).box_width, kMessageBoxMinWidth);
}

TEST(MessageBoxLayout, ALongMessageIsCappedToTheWorkArea) {
  MessageBoxLayout l = LayoutMessageBox(400, false, 15360);
  EXPECT_EQ(l.box_width, 15360);
  EXPECT_EQ(l.ok_left, 7162);
  // Absurd lengths stay in range.
  EXPECT_GT(LayoutMessageBox(size_t(-1), false).box_width, 0);
}

TEST(MessageTyping, TypesOneMoreCharacterPerTickAndPausesOnTheWholeText) {
  MessageTyping typing("Hi");
  EXPECT_EQ(typing.text(), " Hi ");
  std::vector<std::string> labels;
  std::vector<bool> pauses;
  for (int i = 0; i < 7; ++i) {
    MessageTyping::Tick t = typing.Step();
    labels.push_back(t.label);
    pauses.push_back(t.pause);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"", " ", " H", " Hi", " Hi ", "", " "}));
  EXPECT_EQ(pauses, (std::vector<bool>{false, false, false, false, true, false, false}));
}

TEST(MessageTyping, TypesANameInAnyScriptACharacterAtATime) {
  struct Case {
    const char* message;
    size_t characters;
  };
  const Case cases[] = {
      {"Tati.exe", 8},
      {"Fich\xC3\xAD" "er.exe", 11},                    // Latin with an accent
      {"\xD0\x92\xD0\xB8\xD1\x80\xD1\x83\xD1\x81", 5},  // Cyrillic
      {"\xE7\x97\x85\xE6\xAF\x92.exe", 6},               // CJK
      {"KARVO \xF0\x9F\x9B\xA1", 7},                    // an emoji (U+1F6E1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(CharacterCount(c.message), c.characters);
    // One character more per tick, each label a whole UTF-8 text, and the
    // whole text after the last one; then typing starts over.
    MessageTyping typing(c.message);
    const size_t total = c.characters + 2;  // a space at each end
    for (size_t shown = 0; shown <= total; ++shown) {
      const MessageTyping::Tick tick = typing.Step();
      EXPECT_TRUE(IsValidUtf8(tick.label)) << "after " << shown;
      EXPECT_EQ(CharacterCount(tick.label), shown);
      EXPECT_EQ(typing.text().compare(0, tick.label.size(), tick.label), 0);
      EXPECT_EQ(tick.pause, shown == total);
    }
    EXPECT_EQ(typing.Step().label, "");
  }
}

TEST(MessageBoxModel, ResultsOfTheButtonsAndOfClosing) {
  MessageBoxModel closed;
  EXPECT_EQ(closed.result, "4");
  MessageBoxModel ok;
  ok.typing_on = true;
  ok.PressOk();
  EXPECT_EQ(ok.result, "6");
  EXPECT_FALSE(ok.typing_on);
  MessageBoxModel cancel;
  cancel.PressCancel();
  EXPECT_EQ(cancel.result, "7");
}

TEST(StatusPopup, RisesIntoViewThenSinksOutOfViewAfterItsStay) {
  const int screen_w = 15360, screen_h = 11520;
  StatusPopupModel popup;
  SetShieldStatusTexts(popup, true);
  ASSERT_TRUE(LoadStatusPopup(popup, screen_w, screen_h));
  EXPECT_EQ(popup.top, 11520);
  EXPECT_EQ(popup.left, 11655);  // the right edge on the screen's
  int ticks = 0;
  while (popup.rising) {
    RiseTick(popup, screen_h);
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);
  // Up by 100 twips a tick until at or above 11520 - 2340 - 250 = 8930.
  EXPECT_EQ(popup.top, 8920);
  EXPECT_TRUE(popup.visible);

  // Stopped meanwhile: the stay turns the popup red, then it sinks away.
  StayElapsed(popup, false);
  EXPECT_EQ(popup.heading, "Warning !!");
  EXPECT_EQ(popup.heading_color, kStatusRed);
  EXPECT_EQ(popup.lines[0], "Shield Not Active.");
  EXPECT_TRUE(popup.picture_visible);
  int sink = 1;
  while (!SinkTick(popup, screen_h)) ASSERT_LT(++sink, 100);
  EXPECT_FALSE(popup.loaded);
  EXPECT_EQ(sink, 26);  // from 8920 down to the bottom edge (11520) in 100-twip steps
}

TEST(StatusPopup, AShowWhileMarkedUnloadsAtOnce) {
  StatusPopupModel popup;
  ASSERT_TRUE(LoadStatusPopup(popup, 15360, 11520));
  RiseTick(popup, 11520);
  const int top = popup.top;
  // Shown again while up: stays where it is.
  ASSERT_TRUE(LoadStatusPopup(popup, 15360, 11520));
  EXPECT_EQ(popup.top, top);
  ClickStatusPopupFrame(popup);
  EXPECT_TRUE(popup.sinking);
  EXPECT_FALSE(LoadStatusPopup(popup, 15360, 11520));
  EXPECT_FALSE(popup.loaded);
  EXPECT_FALSE(popup.marked);
  EXPECT_TRUE(LoadStatusPopup(popup, 15360, 11520));
}

TEST(StatusPopup, GrowsByTheDetailLabel) {
  StatusPopupModel popup;
  GrowStatusPopup(popup, 600);
  EXPECT_EQ(popup.height, 2940);  // 2340 and the label
}

TEST(Tray, EventNamesAndActions) {
  EXPECT_EQ(TrayEventName(512), "MOUSEMOVE");
  EXPECT_EQ(TrayEventName(515), "LBUTTONDBLCLK");
  EXPECT_EQ(TrayEventName(521), "MBUTTONDBLCLK");
  EXPECT_EQ(TrayEventName(522), "OTHER....: 522");
  EXPECT_EQ(TrayEventName(1024), "OTHER....: 1024");
  EXPECT_EQ(TrayHostActionFor(515), TrayHostAction::kRestoreServedWindow);
  EXPECT_EQ(TrayHostActionFor(517), TrayHostAction::kShowMenu);
  EXPECT_EQ(TrayHostActionFor(516), TrayHostAction::kNone);
  EXPECT_EQ(ShieldTrayActionFor(515), ShieldTrayAction::kShowMainWindow);
  EXPECT_EQ(ShieldTrayActionFor(517), ShieldTrayAction::kShowMenu);
  EXPECT_EQ(ShieldTrayActionFor(512), ShieldTrayAction::kNone);
  EXPECT_EQ(TrayMenuAboutCaption(kExecutableName), "About KARVO_AV");
}

TEST(Tray, TheGateLetsOneHostAddItsIconPerMinimise) {
  TrayGate gate;
  TrayHostModel without_gate;
  EXPECT_FALSE(without_gate.Load(gate));
  EXPECT_TRUE(without_gate.tray_flag);

  gate.open = true;  // "MIN"
  TrayHostModel host;
  EXPECT_TRUE(host.Load(gate));
  EXPECT_FALSE(gate.open);
  EXPECT_EQ(host.Mouse(515), TrayHostAction::kRestoreServedWindow);
  EXPECT_EQ(host.last_event, "LBUTTONDBLCLK");
  EXPECT_FALSE(host.tray_flag);
  host.Flash();
  EXPECT_EQ(host.picture, 1);
}

}  // namespace
}  // namespace karvo
