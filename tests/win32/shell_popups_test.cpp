// The status popup PesanKARVO, the animated popup FrmProgress and the About
// window as real windows (in this process): where they appear, what they
// say, how they move, and screenshots for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/app/frm_about.h"
#include "shell/app/frm_progress.h"
#include "shell/app/pesan_karvo.h"
#include "shell/app/window_placement.h"
#include "tests/win32/ui_test_util.h"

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

TEST(StatusPopup, RisesFromTheBottomRightThenTurnsRedAndSinksOutOfView) {
  pesan_karvo::Show(/*shield_active=*/true, "C:\\WINDOWS\\system32\\drivers\\etc was checked.");
  HWND popup = pesan_karvo::Handle();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(WindowText(popup), "Shield Status");
  EXPECT_EQ(Text(popup, pesan_karvo::kHeadingId), "Shield is Active");
  EXPECT_EQ(Text(popup, pesan_karvo::kLineIds[0]), "Resident Shield Activity.");
  EXPECT_EQ(Text(popup, pesan_karvo::kLineIds[2]), "your computer from viruses.");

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

  // The 20-second timer (fired at once here): the shield is not running in
  // this process, so the texts turn to the warning, then the popup sinks.
  SendMessageA(popup, WM_TIMER, 2, 0);
  EXPECT_EQ(Text(popup, pesan_karvo::kHeadingId), "Warning !!");
  EXPECT_EQ(Text(popup, pesan_karvo::kLineIds[0]), "Shield Not Active.");
  PumpMessages(300);
  Screenshot(popup, "status_popup_warning.bmp");
  RECT sinking;
  GetWindowRect(popup, &sinking);
  EXPECT_GT(sinking.top, up.top);
  const DWORD start_ms = GetTickCount();
  while (IsWindow(popup) && GetTickCount() - start_ms < 5000) PumpMessages(50);
  EXPECT_FALSE(IsWindow(popup)) << "the popup did not leave";
}

TEST(StatusPopup, HideHidesAtOnce) {
  pesan_karvo::Show(false);
  HWND popup = pesan_karvo::Handle();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(popup, pesan_karvo::kHeadingId), "Warning !!");
  PostMessageA(GetDlgItem(popup, pesan_karvo::kHideId), BM_CLICK, 0, 0);
  PumpMessages(100);
  EXPECT_FALSE(IsWindowVisible(popup));
  pesan_karvo::Unload();
  EXPECT_EQ(pesan_karvo::Handle(), nullptr);
}

TEST(AnimatedPopup, SitsInTheBottomRightCornerAndItsRightPictureHidesIt) {
  frm_progress::Show(false);
  HWND popup = frm_progress::Handle();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(frm_progress::Playing());
  RECT r;
  GetWindowRect(popup, &r);
  const Rect work = WorkAreaPixels();
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(r.right - r.left, TwipsToScreenPixels(3120));
  PumpMessages(300);
  Screenshot(popup, "animated_popup.bmp");
  // The close mark at the top right.
  PostMessageA(popup, WM_LBUTTONUP, 0, MAKELPARAM((r.right - r.left) - 12, 12));
  PumpMessages(100);
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_FALSE(frm_progress::Playing());
}

TEST(About, ShowsCentredAndCloseHidesIt) {
  frm_about::Show();
  HWND about = frm_about::Handle();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(WindowText(about), "About KARVO");
  EXPECT_TRUE(IsWindowVisible(about));
  RECT r;
  GetWindowRect(about, &r);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
  PumpMessages(300);
  Screenshot(about, "about.bmp");
  PostMessageA(GetDlgItem(about, frm_about::kCloseId), BM_CLICK, 0, 0);
  PumpMessages(100);
  EXPECT_FALSE(IsWindowVisible(about));
}

}  // namespace
}  // namespace karvo::test
