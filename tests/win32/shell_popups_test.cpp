// The status popup PesanKARVO, the animated popup FrmProgress and the About
// window as real windows (in this process): where they appear, what they
// say, how they move, that the popups and the message box get no taskbar
// button, and screenshots for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/windows/about_window.h"
#include "shell/windows/message_box.h"
#include "shell/windows/progress_popup.h"
#include "shell/windows/status_popup.h"
#include "shield/models/process_watch_rules.h"
#include "tests/win32/taskbar_probe.h"
#include "tests/win32/ui_test_util.h"
#include "ui/window_placement.h"

namespace karvo::test {
namespace {

void Screenshot(HWND window, const std::string& name) {
  int w = 0, h = 0;
  HBITMAP picture = CaptureWindow(window, w, h);
  ASSERT_NE(picture, nullptr);
  SaveArtifactBmp(picture, name);
  DeleteObject(picture);
}

std::string Text(HWND parent, int id) { return WindowText(GetDlgItem(parent, id)); }

using ui::TwipsToScreenPixels;
using ui::WorkAreaPixels;

TEST(StatusPopup, RisesFromTheBottomRightThenTurnsRedAndSinksOutOfView) {
  StatusPopupModel model;
  // The shield is not running in this process.
  PesanKarvo status(model, [] { return false; });
  status.Show(/*shield_active=*/true, "C:\\WINDOWS\\system32\\drivers\\etc was checked.");
  HWND popup = status.hwnd();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(WindowText(popup), "Shield Status");
  EXPECT_EQ(Text(popup, PesanKarvo::kHeadingId), "Shield is Active");
  EXPECT_EQ(Text(popup, PesanKarvo::kLineIds[0]), "Resident Shield Activity.");
  EXPECT_EQ(Text(popup, PesanKarvo::kLineIds[2]), "your computer from viruses.");

  RECT start;
  GetWindowRect(popup, &start);
  EXPECT_EQ(start.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(start.top, GetSystemMetrics(SM_CYSCREEN) - 8);
  // Up in 50 ms steps: about 26 steps to rest 250 twips above the bottom.
  PumpMessages(2200);
  RECT up;
  GetWindowRect(popup, &up);
  const int rest = GetSystemMetrics(SM_CYSCREEN) - (up.bottom - up.top) -
                   TwipsToScreenPixels(250);
  EXPECT_LE(std::abs(up.top - rest), 8) << up.top << " vs " << rest;
  EXPECT_TRUE(IsWindowVisible(popup));
  Screenshot(popup, "status_popup.bmp");

  // The 20-second timer (fired at once here): the shield is not running,
  // so the texts turn to the warning, then the popup sinks.
  SendMessageA(popup, WM_TIMER, 2, 0);
  EXPECT_EQ(Text(popup, PesanKarvo::kHeadingId), "Warning !!");
  EXPECT_EQ(Text(popup, PesanKarvo::kLineIds[0]), "Shield Not Active.");
  PumpMessages(300);
  Screenshot(popup, "status_popup_warning.bmp");
  RECT sinking;
  GetWindowRect(popup, &sinking);
  EXPECT_GT(sinking.top, up.top);
  const DWORD start_ms = GetTickCount();
  while (IsWindow(popup) && GetTickCount() - start_ms < 5000) PumpMessages(50);
  EXPECT_FALSE(IsWindow(popup)) << "the popup did not leave";
  EXPECT_EQ(status.hwnd(), nullptr);
  EXPECT_FALSE(model.loaded);
}

TEST(StatusPopup, HideHidesAtOnce) {
  StatusPopupModel model;
  PesanKarvo status(model, [] { return false; });
  status.Show(false);
  HWND popup = status.hwnd();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(popup, PesanKarvo::kHeadingId), "Warning !!");
  PostMessageA(GetDlgItem(popup, PesanKarvo::kHideId), BM_CLICK, 0, 0);
  PumpMessages(100);
  EXPECT_FALSE(IsWindowVisible(popup));
  status.Unload();
  EXPECT_EQ(status.hwnd(), nullptr);
}

// The process watcher's warning after a detection: the caller's heading
// and lines, the heading red; shown over a popup already up, the texts
// change where it is.
TEST(StatusPopup, ShowsTheCallersHeadingAndLines) {
  StatusPopupModel model;
  PesanKarvo status(model, [] { return true; });
  status.Show(true);
  PumpMessages(2200);
  status.ShowWarning(kWarningHeading, {kWarningLines[0], kWarningLines[1], kWarningLines[2]});
  HWND popup = status.hwnd();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(popup, PesanKarvo::kHeadingId), "Warning !!");
  EXPECT_EQ(Text(popup, PesanKarvo::kLineIds[0]), "Some threats happen");
  EXPECT_EQ(Text(popup, PesanKarvo::kLineIds[1]), "KARVO Guard will protect");
  EXPECT_EQ(Text(popup, PesanKarvo::kLineIds[2]), "your computer from threats");
  EXPECT_EQ(model.heading_color, kStatusRed);
  EXPECT_TRUE(IsWindowVisible(popup));
  PumpMessages(200);
  Screenshot(popup, "status_popup_threats.bmp");
  status.Unload();
}

TEST(AnimatedPopup, SitsInTheBottomRightCornerAndItsRightPictureHidesIt) {
  int opened = 0;
  FrmProgress progress([&] { ++opened; });
  progress.Show(false);
  HWND popup = progress.hwnd();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(progress.Playing());
  RECT r;
  GetWindowRect(popup, &r);
  const Rect work = WorkAreaPixels();
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(r.right - r.left, TwipsToScreenPixels(3120));
  PumpMessages(300);
  Screenshot(popup, "animated_popup.bmp");
  // The left picture opens the main window.
  PostMessageA(popup, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  PumpMessages(50);
  EXPECT_EQ(opened, 1);
  // The close mark at the top right.
  PostMessageA(popup, WM_LBUTTONUP, 0, MAKELPARAM((r.right - r.left) - 12, 12));
  PumpMessages(100);
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_FALSE(progress.Playing());
  EXPECT_EQ(opened, 1);
}

TEST(About, ShowsCentredAndCloseHidesIt) {
  FrmAbout about_window;
  about_window.Show();
  HWND about = about_window.hwnd();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about_window.Playing());
  EXPECT_EQ(WindowText(about), "About KARVO");
  EXPECT_TRUE(IsWindowVisible(about));
  // The product and version of the running program's version information,
  // the same the status bar and the installer show.
  bool product_line = false;
  for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    product_line = product_line || WindowText(child) == KARVO_PRODUCT_LINE;
  EXPECT_TRUE(product_line) << "no label reads " << KARVO_PRODUCT_LINE;
  RECT r;
  GetWindowRect(about, &r);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
  PumpMessages(300);
  Screenshot(about, "about.bmp");
  PostMessageA(GetDlgItem(about, FrmAbout::kCloseId), BM_CLICK, 0, 0);
  PumpMessages(100);
  EXPECT_FALSE(IsWindowVisible(about));
  EXPECT_FALSE(about_window.Playing());
}

// The taskbar shows no entry for the animated popup "KARVO Guard", the
// status popup "Shield Status" or the message box "Pesan dari Sistem":
// each is owned. (An unowned tool window, the style the three had alone
// before, does get an entry in Wine's taskbar: the probe sees it.)
TEST(Popups, NoneGetsATaskbarButton) {
  TaskbarShown taskbar;
  ASSERT_TRUE(taskbar.Shown());
  int before = -1;
  ASSERT_TRUE(WaitUntil([&] { return (before = VisibleTaskbarButtons()) >= 0; }, 5000))
      << "no taskbar on the test display";
  PumpMessages(500);
  before = VisibleTaskbarButtons();

  HWND unowned = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"unowned", WS_POPUP,
                                 0, 0, 60, 20, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(unowned, nullptr);
  ShowWindow(unowned, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(WaitUntil(
      [&] {
        PumpMessages(20);
        return VisibleTaskbarButtons() == before + 1;
      },
      5000))
      << "the probe does not see a taskbar entry come";
  DestroyWindow(unowned);
  ASSERT_TRUE(WaitUntil(
      [&] {
        PumpMessages(20);
        return VisibleTaskbarButtons() == before;
      },
      5000));

  FrmProgress progress([] {});
  progress.Show(false);
  StatusPopupModel model;
  PesanKarvo status(model, [] { return true; });
  status.Show(true);
  FrmPesanBox box;
  box.Notice("Pesan dari Sistem");
  HWND notice = FindProcessWindow(GetCurrentProcessId(), FrmPesanBox::kClassName, true);
  ASSERT_NE(notice, nullptr);
  for (HWND shown : {progress.hwnd(), status.hwnd(), notice}) {
    ASSERT_TRUE(shown && IsWindowVisible(shown));
    EXPECT_TRUE(KeptOffTheTaskbar(shown)) << WindowText(shown);
  }
  // Long enough for the taskbar to have added an entry.
  PumpMessages(1500);
  EXPECT_EQ(VisibleTaskbarButtons(), before);
  progress.Hide();
  status.Unload();
  PostMessageW(GetDlgItem(notice, FrmPesanBox::kOkId), BM_CLICK, 0, 0);
  PumpMessages(100);
}

}  // namespace
}  // namespace karvo::test
