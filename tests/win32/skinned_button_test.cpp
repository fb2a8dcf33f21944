// The skinned button as a real window: clicks by mouse, keyboard and
// message, the disabled state, hover tracking, the tool tip and its looks.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "tests/win32/ui_test_util.h"
#include "ui/buttons/skinned_button.h"

namespace karvo::test {
namespace {

using ui::ButtonLook;
using ui::SkinnedButton;

// Control id the button is created with; each recorded WM_COMMAND must carry it in the low word of
// wParam and BN_CLICKED in the high word.
constexpr int kButtonId = 4711;

// Parent window that records the WM_COMMAND notifications it gets.
std::vector<WPARAM> g_commands;

// Keeps every WM_COMMAND wParam in the global list, because a window procedure cannot reach the
// fixture; all other messages get default handling.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_commands.push_back(wp);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Packs client coordinates the way mouse messages carry them: x in the low word, y in the high
// word.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

class SkinnedButtonTest : public ::testing::Test {
 protected:
  // Registering the class again in a later test fails, but its return is not checked and the
  // existing registration still serves CreateWindowExA. The button rectangle is 140 by 24, the
  // same size Render draws into. The command list is cleared only after the button exists, so
  // messages sent during creation are not counted.
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KarvoButtonTestParent";
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, wc.lpszClassName, "buttons", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              40, 40, 320, 160, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
    button_ = SkinnedButton::Create(parent_, kButtonId, "DELETE ALL FILE", RECT{20, 20, 160, 44});
    ASSERT_NE(button_, nullptr);
    // Counts handler calls, so tests can compare the handler count with the parent's WM_COMMAND
    // count.
    button_->on_click = [this] { ++clicks_; };
    g_commands.clear();
    PumpMessages(20);
  }
  // The button object goes first, while its parent still exists; when a test has already reset
  // button_, the reset does nothing.
  void TearDown() override {
    button_.reset();
    if (parent_) DestroyWindow(parent_);
  }

  HWND hwnd() const { return button_->hwnd(); }
  // SendMessageA is synchronous, so the button's look and counters are already updated when Press
  // or Release returns; (10, 10) lies inside the 140 by 24 client area.
  void Press(int x, int y) { SendMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y)); }
  void Release(int x, int y) { SendMessageA(hwnd(), WM_LBUTTONUP, 0, Point(x, y)); }

  // The button drawn off screen, as it looks now.
  HBITMAP Render() {
    // The negative height makes a top-down DIB, so row 0 is the top row. WM_PRINTCLIENT makes the
    // button paint into the memory DC. The bitmap is deselected before the DC is deleted, and the
    // caller owns it and must delete it.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 140, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
  }

  // The colour of the face's upper half, left of the caption.
  COLORREF FaceColour() {
    HBITMAP bitmap = Render();
    // (8, 5) is in the upper half of the 24 rows, left of the caption text.
    COLORREF c = PixelAt(bitmap, 8, 5);
    DeleteObject(bitmap);
    return c;
  }

  HWND parent_ = nullptr;
  std::unique_ptr<SkinnedButton> button_;
  int clicks_ = 0;
};

TEST_F(SkinnedButtonTest, ClicksByMouseKeyboardAndMessageNotifyParentAndHandler) {
  Press(10, 10);
  EXPECT_EQ(button_->Look(), ButtonLook::kPressed);
  Release(10, 10);
  EXPECT_EQ(clicks_, 1);
  SendMessageA(hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks_, 2);
  // Key down alone must not click; the click comes on key up.
  SendMessageA(hwnd(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(clicks_, 2);  // a key press clicks when the key comes up
  SendMessageA(hwnd(), WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(clicks_, 3);
  ASSERT_EQ(g_commands.size(), 3u);
  for (WPARAM wp : g_commands) {
    EXPECT_EQ(LOWORD(wp), kButtonId);
    EXPECT_EQ(HIWORD(wp), BN_CLICKED);
  }
}

TEST_F(SkinnedButtonTest, ReleasingOutsideOrWithoutPressDoesNotClick) {
  Release(10, 10);  // no press before
  Press(10, 10);
  // x = 500 lies far outside the 140-pixel width, which counts as dragging off the button.
  SendMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, Point(500, 10));
  EXPECT_EQ(button_->Look(), ButtonLook::kNormal);  // dragged off: no longer pressed
  Release(500, 10);
  EXPECT_EQ(clicks_, 0);
  EXPECT_TRUE(g_commands.empty());
}

// Every click route is tried while disabled: mouse, BM_CLICK and a direct Click(). None may reach
// the handler or the parent, and re-enabling must bring BM_CLICK back.
TEST_F(SkinnedButtonTest, DisabledButtonIgnoresClicksAndLooksDisabled) {
  COLORREF normal = FaceColour();
  button_->SetEnabled(false);
  EXPECT_EQ(button_->Look(), ButtonLook::kDisabled);
  Press(10, 10);
  Release(10, 10);
  SendMessageA(hwnd(), BM_CLICK, 0, 0);
  button_->Click();
  EXPECT_EQ(clicks_, 0);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_NE(FaceColour(), normal);
  button_->SetEnabled(true);
  SendMessageA(hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(SkinnedButtonTest, HoverRaisesMouseOverOnceAndLeaveEndsIt) {
  int overs = 0, leaves = 0;
  button_->on_mouse_over = [&] { ++overs; };
  button_->on_mouse_leave = [&] { ++leaves; };
  // The first entry is rendered before any hover, so the looks end up in the order normal, hover,
  // pressed, disabled.
  std::vector<HBITMAP> looks{Render()};
  COLORREF normal = FaceColour();
  // Two moves inside the button must raise on_mouse_over only once.
  SendMessageA(hwnd(), WM_MOUSEMOVE, 0, Point(5, 5));
  SendMessageA(hwnd(), WM_MOUSEMOVE, 0, Point(6, 5));
  EXPECT_EQ(overs, 1);
  EXPECT_EQ(button_->Look(), ButtonLook::kHover);
  COLORREF hover = FaceColour();
  looks.push_back(Render());
  Press(6, 5);
  COLORREF pressed = FaceColour();
  looks.push_back(Render());
  Release(6, 5);
  SendMessageA(hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(button_->Look(), ButtonLook::kNormal);
  // Three different faces.
  EXPECT_NE(hover, normal);
  EXPECT_NE(pressed, normal);
  EXPECT_NE(pressed, hover);

  // For people: normal, hover, pressed and disabled, one above the other.
  button_->SetEnabled(false);
  looks.push_back(Render());
  BITMAPINFO info{};
  // Four 24-row looks go at y = 6 + i * 28, which gives 6, 34, 62 and 90. The last one ends at
  // 114, inside the 120-row strip, each with a 10-pixel left margin.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 160, -120, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP strip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC to = CreateCompatibleDC(nullptr), from = CreateCompatibleDC(nullptr);
  HGDIOBJ old_to = SelectObject(to, strip);
  PatBlt(to, 0, 0, 160, 120, WHITENESS);
  for (size_t i = 0; i < looks.size(); ++i) {
    HGDIOBJ old_from = SelectObject(from, looks[i]);
    BitBlt(to, 10, 6 + static_cast<int>(i) * 28, 140, 24, from, 0, 0, SRCCOPY);
    SelectObject(from, old_from);
    // Each look bitmap is freed as soon as it has been copied into the strip.
    DeleteObject(looks[i]);
  }
  SelectObject(to, old_to);
  DeleteDC(to);
  DeleteDC(from);
  SaveArtifactBmp(strip, "skinned_button_looks.bmp");
  DeleteObject(strip);
}

TEST_F(SkinnedButtonTest, CaptionTipFontAndColour) {
  button_->SetCaption("CLEAN ALL FILE");
  // The caption and the window text must stay the same in both directions.
  EXPECT_EQ(WindowText(hwnd()), "CLEAN ALL FILE");
  SetWindowTextA(hwnd(), "STOP SCAN");
  EXPECT_EQ(button_->Caption(), "STOP SCAN");

  EXPECT_EQ(button_->tooltip(), nullptr);
  button_->SetTip("Exit from KARVO Anti Virus");
  ASSERT_NE(button_->tooltip(), nullptr);
  EXPECT_EQ(SendMessageA(button_->tooltip(), TTM_GETTOOLCOUNT, 0, 0), 1);
  char text[128] = "";
  TOOLINFOA info{};
  // The tool is looked up by the button's window as both owner and id. Changing the tip must
  // replace the text of that same tool.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = hwnd();
  info.uId = reinterpret_cast<UINT_PTR>(hwnd());
  info.lpszText = text;
  SendMessageA(button_->tooltip(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, "Exit from KARVO Anti Virus");
  button_->SetTip("Minimize to tray");
  SendMessageA(button_->tooltip(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, "Minimize to tray");

  HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  // TRUE asks for a redraw; WM_GETFONT must hand back the very same handle.
  SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(hwnd(), WM_GETFONT, 0, 0)), font);
  button_->SetForeColor(RGB(255, 255, 0));
  EXPECT_EQ(button_->ForeColor(), RGB(255, 255, 0));
}

TEST_F(SkinnedButtonTest, HandlerThatDestroysTheButtonIsSafe) {
  // The handler destroys the button while the release is still being handled. The parent must
  // still get exactly one notification.
  button_->on_click = [this] { button_.reset(); };
  Press(10, 10);
  Release(10, 10);
  EXPECT_EQ(button_, nullptr);
  EXPECT_EQ(g_commands.size(), 1u);
}

TEST_F(SkinnedButtonTest, HiddenUnderHiddenParentStaysHiddenWhenParentShows) {
  // SW_SHOWNA shows the parent without activating it. Hiding the button while its parent is hidden
  // must clear its own WS_VISIBLE, so showing the parent does not bring it back.
  ShowWindow(parent_, SW_HIDE);
  button_->SetVisible(false);
  ShowWindow(parent_, SW_SHOWNA);
  EXPECT_EQ(GetWindowLongA(hwnd(), GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_FALSE(IsWindowVisible(hwnd()));
  // And shown again while the parent is hidden, it shows with the parent.
  ShowWindow(parent_, SW_HIDE);
  button_->SetVisible(true);
  ShowWindow(parent_, SW_SHOWNA);
  EXPECT_NE(GetWindowLongA(hwnd(), GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_TRUE(IsWindowVisible(hwnd()));
}

TEST(SkinnedButtonClassTest, RegistersOnceAndKnowsItsWindows) {
  // A second Register call must also return true. FromWindow returns null for a window that is not
  // a skinned button and for a null handle.
  EXPECT_TRUE(SkinnedButton::Register());
  EXPECT_TRUE(SkinnedButton::Register());
  EXPECT_EQ(SkinnedButton::FromWindow(GetDesktopWindow()), nullptr);
  EXPECT_EQ(SkinnedButton::FromWindow(nullptr), nullptr);
}

}  // namespace
}  // namespace karvo::test
