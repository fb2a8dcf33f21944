// The program's message box FrmPesanBox as a real window: typing, the
// results of its buttons and of closing, its layout, its modality, and a
// screenshot of it for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "shell/windows/message_box.h"
#include "shell/models/message_box_model.h"
#include "tests/win32/script_names.h"
#include "tests/win32/ui_test_util.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// The open box of this thread, null when none.
// The program's box; each call shows one modally.
FrmPesanBox the_box;
std::string PesanNew(const std::string& text, int cancel) { return the_box.PesanNew(text, cancel); }
std::string PesanNew2(const std::string& text, int cancel) {
  return the_box.PesanNew2(text, cancel);
}
std::string Pesan(const std::string& text, HWND owner, int cancel) {
  return the_box.Pesan(text, reinterpret_cast<std::uintptr_t>(owner), cancel);
}

HWND FindBox() { return FindWindowW(win::Wide(FrmPesanBox::kClassName).c_str(), nullptr); }

// Runs `step` every 15 ms while a box's modal loop is running, with the
// open box (null until it shows).
class BoxDriver {
 public:
  explicit BoxDriver(std::function<void(HWND box)> step) {
    Current() = std::move(step);
    timer_ = SetTimer(nullptr, 0, 15, &BoxDriver::Tick);
  }
  ~BoxDriver() {
    KillTimer(nullptr, timer_);
    Current() = nullptr;
  }

 private:
  static std::function<void(HWND)>& Current() {
    static std::function<void(HWND)> step;
    return step;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Current()) Current()(FindBox());
  }
  UINT_PTR timer_;
};

std::string LabelText(HWND box) { return WindowText(GetDlgItem(box, FrmPesanBox::kLabelId)); }

void Click(HWND box, int id) { PostMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0); }

void SaveScreenshot(HWND window, const std::string& name) {
  int w = 0, h = 0;
  HBITMAP picture = CaptureWindow(window, w, h);
  ASSERT_NE(picture, nullptr);
  SaveArtifactBmp(picture, name);
  DeleteObject(picture);
}

TEST(PesanBox, TypesTheMessageOutAndOkReturns6) {
  const std::string message = "Scan finished, 3 threats found";
  const std::string full = " " + message + " ";
  std::vector<std::string> seen;
  bool cancel_seen = false;
  int ticks = 0;
  BoxDriver driver([&](HWND box) {
    ++ticks;
    if (!box) return;
    if (IsWindowVisible(GetDlgItem(box, FrmPesanBox::kCancelId))) cancel_seen = true;
    std::string text = LabelText(box);
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    if (text == full) {
      SaveScreenshot(box, "message_box_ok.bmp");
      Click(box, FrmPesanBox::kOkId);
    }
    if (ticks > 1000) PostMessageW(box, WM_CLOSE, 0, 0);  // never hang
  });
  EXPECT_EQ(PesanNew(message, 0), kMessageOk);
  EXPECT_FALSE(cancel_seen) << "Cancel shows although the box was asked without it";
  ASSERT_GE(seen.size(), 6u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(full.compare(0, seen[i].size(), seen[i]), 0) << "not typed in order: " << seen[i];
    if (i > 0) {
      EXPECT_GT(seen[i].size(), seen[i - 1].size());
    }
  }
  EXPECT_EQ(FindBox(), nullptr) << "the box stays after OK";
}

TEST(PesanBox, CancelReturns7AndSitsBesideOk) {
  // 40 characters: 6450 twips wide, 430 pixels at 96 dpi.
  const std::string message = "Are you sure to delete all these files ?";
  ASSERT_EQ(message.size(), 40u);
  RECT box_rect = {}, ok = {}, cancel = {};
  BoxDriver driver([&](HWND box) {
    if (!box || box_rect.right) return;
    GetWindowRect(box, &box_rect);
    GetWindowRect(GetDlgItem(box, FrmPesanBox::kOkId), &ok);
    GetWindowRect(GetDlgItem(box, FrmPesanBox::kCancelId), &cancel);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, FrmPesanBox::kCancelId)));
    Click(box, FrmPesanBox::kCancelId);
  });
  EXPECT_EQ(PesanNew(message, 1), kMessageCancel);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  if (dpi == 96) {
    EXPECT_EQ(box_rect.right - box_rect.left, 430);
    EXPECT_EQ(box_rect.bottom - box_rect.top, 51);
  }
  // OK centred on the box, Cancel 15 twips (a pixel) to its right.
  const int box_mid = (box_rect.left + box_rect.right) / 2;
  EXPECT_LE(std::abs((ok.left + ok.right) / 2 - box_mid), 1);
  EXPECT_EQ(cancel.left, ok.right + 1);
  EXPECT_LE(cancel.right, box_rect.right);
}

// A message naming a file in another script: the label holds its
// characters as they are (read back through WM_GETTEXT in UTF-16), typing
// never shows half of one, and the box is as wide as the message has
// characters, not bytes.
TEST(PesanBox, NamesInAnyScriptShowAsTheyAre) {
  for (const ScriptName& name : ScriptNames()) {
    SCOPED_TRACE(name.script);
    std::string shown;
    BoxDriver driver([&](HWND box) {
      if (!box || !shown.empty()) return;
      shown = LabelText(box);
      Click(box, FrmPesanBox::kOkId);
    });
    EXPECT_EQ(PesanNew2("Quarantine " + name.text + " ?", 0), kMessageOk);
    EXPECT_EQ(shown, " Quarantine " + name.text + " ? ");
  }

  // Typed out: every step a whole UTF-8 text, one character longer.
  const std::string message =
      "Found " + ScriptNames().back().text + " in " + ScriptNames()[3].text;
  const std::string full = " " + message + " ";
  std::vector<std::string> seen;
  int ticks = 0;
  BoxDriver typed([&](HWND box) {
    if (!box) return;
    const std::string text = LabelText(box);
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    if (text == full || ++ticks > 1000) Click(box, FrmPesanBox::kOkId);
  });
  EXPECT_EQ(PesanNew(message, 0), kMessageOk);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), full);
  for (const std::string& text : seen) {
    EXPECT_TRUE(IsValidUtf8(text)) << "half a character shown";
    EXPECT_EQ(full.compare(0, text.size(), text), 0) << text;
  }

  // 40 characters (45 bytes): the box of a 40-character message, 430
  // pixels at 96 dpi.
  const std::string forty =
      "Are you sure to delete all \xD0\x92\xD0\xB8\xD1\x80\xD1\x83\xD1\x81 files ?";
  ASSERT_EQ(forty.size(), 45u);
  RECT box_rect = {};
  BoxDriver measured([&](HWND box) {
    if (!box || box_rect.right) return;
    GetWindowRect(box, &box_rect);
    Click(box, FrmPesanBox::kCancelId);
  });
  EXPECT_EQ(PesanNew(forty, 1), kMessageCancel);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  if (dpi == 96) {
    EXPECT_EQ(box_rect.right - box_rect.left, 430);
  }
}

// Each way of closing the box and the result text it gives.
TEST(PesanBox, EachWayOfClosingGivesItsCode) {
  struct Case {
    const char* what;
    std::function<void(HWND box)> close;
    const char* code;
  };
  const Case cases[] = {
      {"OK", [](HWND box) { Click(box, FrmPesanBox::kOkId); }, kMessageOk},
      {"Cancel", [](HWND box) { Click(box, FrmPesanBox::kCancelId); }, kMessageCancel},
      {"closed without a button", [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); },
       kMessageClosed},
      {"the access key of OK", [](HWND box) { PostMessageW(box, WM_SYSCHAR, 'o', 0); },
       kMessageOk},
      {"the access key of Cancel", [](HWND box) { PostMessageW(box, WM_SYSCHAR, 'c', 0); },
       kMessageCancel},
  };
  for (const Case& c : cases) {
    BoxDriver driver([&](HWND box) {
      if (box) c.close(box);
    });
    EXPECT_EQ(PesanNew(std::string("Close me: ") + c.what, 1), c.code) << c.what;
    EXPECT_EQ(FindBox(), nullptr) << c.what << ": the box stays";
  }
}

TEST(PesanBox, PesanNew2ShowsTheWholeTextAtOnce) {
  std::string first;
  BoxDriver driver([&](HWND box) {
    if (!box) return;
    if (first.empty()) first = LabelText(box);
    Click(box, FrmPesanBox::kOkId);
  });
  EXPECT_EQ(PesanNew2("No typing here", 0), kMessageOk);
  EXPECT_EQ(first, " No typing here ");
}

TEST(PesanBox, HoldsTheWholeTextThenTypesAgainAndTheLabelTogglesIt) {
  const std::string full = " Hi ";
  DWORD full_at = 0, restarted_after = 0;
  bool stopped = false;
  std::string frozen;
  DWORD stopped_at = 0;
  BoxDriver driver([&](HWND box) {
    if (!box) return;
    const std::string text = LabelText(box);
    const DWORD now = GetTickCount();
    if (!full_at && text == full) full_at = now;
    if (full_at && !restarted_after && text.size() < full.size()) {
      restarted_after = now - full_at;
      // Click the label: the typing stops where it is.
      SendMessageW(GetDlgItem(box, FrmPesanBox::kLabelId), WM_LBUTTONDOWN, 0, 0);
      stopped = true;
      frozen = LabelText(box);
      stopped_at = now;
    }
    if (stopped && now - stopped_at > 400) {
      EXPECT_EQ(LabelText(box), frozen) << "typing went on after the label was clicked";
      Click(box, FrmPesanBox::kOkId);
    }
  });
  EXPECT_EQ(PesanNew("Hi", 0), kMessageOk);
  // The full text stays for the pause (about a second) before typing again.
  EXPECT_GE(restarted_after, 700u);
  EXPECT_LE(restarted_after, 3000u);
}

TEST(PesanBox, IsModalToItsOwnerWhileTimersKeepRunning) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  int ticks = 0;
  bool owner_enabled_meanwhile = true;
  BoxDriver driver([&](HWND box) {
    if (!box) return;
    owner_enabled_meanwhile = owner_enabled_meanwhile && IsWindowEnabled(owner);
    if (++ticks == 10) Click(box, FrmPesanBox::kOkId);
  });
  EXPECT_EQ(Pesan("Owned", owner, 0), kMessageOk);
  EXPECT_GE(ticks, 10);
  EXPECT_FALSE(owner_enabled_meanwhile);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

}  // namespace
}  // namespace karvo::test
