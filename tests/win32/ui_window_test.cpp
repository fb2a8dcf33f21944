// The window base as real windows: the object attached from WM_CREATE to
// WM_NCDESTROY and never called after, one object per window, the guard a
// handler asks after calling out, timers and children made through the
// base, buffered painting; the scoped GDI objects, the one gradient fill
// and the topmost switch.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "tests/win32/script_names.h"
#include "tests/win32/ui_test_util.h"
#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/window.h"
#include "ui/text.h"
#include "ui/window_placement.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr UINT kCallOut = WM_APP + 7;

// Records the messages it handles into a log that outlives it, and runs
// `call_out` on kCallOut as a handler that yields would.
class Probe : public ui::Window {
 public:
  static constexpr char kClassName[] = "KarvoWindowBaseProbe";

  explicit Probe(std::vector<UINT>& log) : log_(log) {}
  ~Probe() = default;

  bool Make(HWND parent = nullptr) {
    static const ui::WindowClass cls = ui::ClassOf<Probe>(kClassName);
    return Create(cls, {.caption = "probe",
                        .style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP,
                        .bounds = {10, 10, 110, 60},
                        .parent = parent,
                        .id = parent ? 77 : 0});
  }

  using Window::AddControl;
  using Window::StartTimer;
  using Window::StopTimer;

  std::function<void()> call_out;
  bool survived_call_out = false;
  std::vector<UINT_PTR> timers;

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    log_.push_back(msg);
    switch (msg) {
      case WM_TIMER: {
        timers.push_back(wp);
        return 0;
      }
      case kCallOut: {
        const ui::WindowGuard guard = Guard();
        std::function<void()> call = call_out;  // the call may destroy call_out with us
        if (call) call();
        if (!guard.ObjectAlive()) return 0;  // nothing of ours may be touched now
        survived_call_out = guard.WindowAlive();
        return 1;
      }
      case WM_ERASEBKGND: {
        return 1;
      }
      case WM_PAINT:
      case WM_PRINTCLIENT: {
        return PaintMessage(
            msg, wp,
            [this](HDC dc) {
              RECT client;
              GetClientRect(hwnd(), &client);
              ui::FillSolid(dc, client, RGB(200, 40, 10));
            },
            /*buffered=*/true);
      }
      default:
        return Default(msg, wp, lp);
    }
  }

 private:
  std::vector<UINT>& log_;
};

bool Logged(const std::vector<UINT>& log, UINT msg) {
  for (UINT m : log)
    if (m == msg) return true;
  return false;
}

TEST(WindowBase, TheObjectHandlesItsMessagesFromCreateToDestroyOnly) {
  std::vector<UINT> log;
  Probe probe(log);
  ASSERT_TRUE(probe.Make());
  HWND hwnd = probe.hwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(ui::Window::FromHandle(hwnd), &probe);
  // Attached at WM_NCCREATE: WM_CREATE already reached the object, while
  // WM_NCCREATE itself went to DefWindowProc (the window text is set there).
  EXPECT_TRUE(Logged(log, WM_CREATE));
  EXPECT_FALSE(Logged(log, WM_NCCREATE));
  EXPECT_EQ(WindowText(hwnd), "probe");

  probe.Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(probe.hwnd(), nullptr);
  EXPECT_TRUE(Logged(log, WM_DESTROY));
  // Detached at WM_NCDESTROY: that one went to DefWindowProc.
  EXPECT_FALSE(Logged(log, WM_NCDESTROY));
}

TEST(WindowBase, DestroyingTheObjectDestroysItsWindowWithoutCallingTheObject) {
  std::vector<UINT> log;
  auto probe = std::make_unique<Probe>(log);
  ASSERT_TRUE(probe->Make());
  HWND hwnd = probe->hwnd();
  log.clear();
  probe.reset();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(log.empty()) << "a message reached the object while it was destroyed";
}

TEST(WindowBase, EachWindowOfAClassHasItsOwnObject) {
  std::vector<UINT> first_log, second_log;
  Probe first(first_log), second(second_log);
  ASSERT_TRUE(first.Make());
  ASSERT_TRUE(second.Make());
  first_log.clear();
  second_log.clear();
  SendMessageA(second.hwnd(), kCallOut, 0, 0);
  EXPECT_TRUE(first_log.empty());
  EXPECT_EQ(second_log, std::vector<UINT>{kCallOut});
  // Registered once: a second registration, and a class of the same name
  // registered elsewhere in the process, count as registered.
  EXPECT_TRUE(ui::RegisterWindowClass(ui::ClassOf<Probe>(Probe::kClassName)));
  WNDCLASSA other{};
  other.lpfnWndProc = DefWindowProcA;
  other.hInstance = GetModuleHandleA(nullptr);
  other.lpszClassName = "KarvoRegisteredElsewhere";
  ASSERT_NE(RegisterClassA(&other), 0);
  EXPECT_TRUE(ui::RegisterWindowClass(ui::ClassOf<Probe>("KarvoRegisteredElsewhere")));
  EXPECT_FALSE(ui::RegisterWindowClass(ui::WindowClass{}));
}

// A handler that calls out (as every handler that yields does) finds out
// afterwards what the call destroyed.
TEST(WindowBase, TheGuardTellsAHandlerWhatItsCallOutDestroyed) {
  std::vector<UINT> log;
  {
    Probe probe(log);
    ASSERT_TRUE(probe.Make());
    probe.call_out = [] {};
    EXPECT_EQ(SendMessageA(probe.hwnd(), kCallOut, 0, 0), 1);
    EXPECT_TRUE(probe.survived_call_out);

    probe.call_out = [&probe] { probe.Destroy(); };
    HWND hwnd = probe.hwnd();
    EXPECT_EQ(SendMessageA(hwnd, kCallOut, 0, 0), 1);
    EXPECT_FALSE(probe.survived_call_out) << "the window is gone";
    EXPECT_FALSE(IsWindow(hwnd));
  }
  auto owned = std::make_unique<Probe>(log);
  ASSERT_TRUE(owned->Make());
  const ui::WindowGuard outside = owned->Guard();
  EXPECT_TRUE(outside.WindowAlive());
  owned->call_out = [&owned] { owned.reset(); };
  HWND hwnd = owned->hwnd();
  EXPECT_EQ(SendMessageA(hwnd, kCallOut, 0, 0), 0);  // it returned at once
  EXPECT_EQ(owned, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(outside.ObjectAlive());
  EXPECT_FALSE(outside.WindowAlive());
}

TEST(WindowBase, TimersAndChildrenAreMadeThroughTheBase) {
  std::vector<UINT> log;
  Probe probe(log);
  ASSERT_TRUE(probe.Make());
  ASSERT_TRUE(probe.StartTimer(5, 10));
  PumpMessages(120);
  ASSERT_FALSE(probe.timers.empty());
  EXPECT_EQ(probe.timers.front(), 5u);
  probe.StopTimer(5);
  PumpMessages(20);  // a tick already queued may still come
  probe.timers.clear();
  PumpMessages(120);
  EXPECT_TRUE(probe.timers.empty());

  HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  HWND label = probe.AddControl("STATIC", "a label", SS_LEFT, RECT{2, 2, 60, 20}, 12, 0, font);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(probe.Child(12), label);
  EXPECT_EQ(WindowText(label), "a label");
  EXPECT_NE(GetWindowLongA(label, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), font);

  // A child window object.
  std::vector<UINT> child_log;
  Probe child(child_log);
  ASSERT_TRUE(child.Make(probe.hwnd()));
  EXPECT_EQ(GetParent(child.hwnd()), probe.hwnd());
  EXPECT_EQ(probe.Child(77), child.hwnd());
}

// Texts in any script go into the program's windows and come back out as
// they are: the caption of a window of the base, a standard control's
// text, a label, a skinned button's caption and tip, a menu item. The
// windows are Unicode windows, so nothing passes through the ANSI code
// page on the way.
TEST(WindowBase, TextsInAnyScriptGoInAndComeBackAsTheyAre) {
  for (const ScriptName& name : ScriptNames()) {
    SCOPED_TRACE(name.script);
    std::vector<UINT> log;
    Probe probe(log);
    ASSERT_TRUE(probe.Make());
    EXPECT_TRUE(IsWindowUnicode(probe.hwnd()));
    EXPECT_TRUE(ui::SetText(probe.hwnd(), name.text));
    EXPECT_EQ(ui::GetText(probe.hwnd()), name.text);
    EXPECT_EQ(WindowText(probe.hwnd()), name.text);

    HWND control = probe.AddControl("STATIC", name.text, SS_LEFT, RECT{2, 2, 60, 20}, 12);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(IsWindowUnicode(control));
    EXPECT_EQ(WindowText(control), name.text);

    auto label = ui::Label::Create(probe.hwnd(), 13, name.text, RECT{2, 22, 60, 40}, DT_LEFT,
                                   RGB(0, 0, 0), nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), name.text);
    EXPECT_GT(label->TextHeight(), 0);

    auto button = ui::SkinnedButton::Create(probe.hwnd(), 14, name.text, RECT{62, 2, 98, 40});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), name.text);
    EXPECT_EQ(WindowText(button->hwnd()), name.text);
    button->SetTip("Delete " + name.text);
    wchar_t tip[256] = L"";
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = button->hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(button->hwnd());
    info.lpszText = tip;
    SendMessageW(button->tooltip(), TTM_GETTEXTW, std::size(tip), reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(win::Utf8(tip), "Delete " + name.text);

    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(ui::AppendMenuText(menu, 7, name.text));
    wchar_t item[256] = L"";
    GetMenuStringW(menu, 7, item, static_cast<int>(std::size(item)), MF_BYCOMMAND);
    EXPECT_EQ(win::Utf8(item), name.text);
    DestroyMenu(menu);
  }
}

TEST(WindowBase, BufferedPaintReachesTheTarget) {
  std::vector<UINT> log;
  Probe probe(log);
  ASSERT_TRUE(probe.Make());
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -50, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  ui::Bitmap picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ui::MemoryDc dc(nullptr);
  {
    ui::Selection in(dc.Get(), picture);
    SendMessageA(probe.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
  }
  EXPECT_EQ(PixelAt(picture.Get(), 50, 25), RGB(200, 40, 10));
  EXPECT_EQ(PixelAt(picture.Get(), 99, 49), RGB(200, 40, 10));
}

TEST(Gdi, ASelectionPutsThePreviousObjectBackAndOwnersDeleteTheirs) {
  ui::MemoryDc dc(nullptr);
  HGDIOBJ original_pen = GetCurrentObject(dc.Get(), OBJ_PEN);
  HGDIOBJ original_font = GetCurrentObject(dc.Get(), OBJ_FONT);
  HPEN pen_handle = nullptr;
  {
    const ui::Pen pen = ui::SolidPen(RGB(1, 2, 3), 2);
    pen_handle = pen.Get();
    ui::Selection selected(dc.Get(), pen);
    {
      ui::Selection stock(dc.Get(), GetStockObject(ANSI_VAR_FONT));
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), GetStockObject(ANSI_VAR_FONT));
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), original_font);
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), pen_handle);
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), original_pen);
  EXPECT_EQ(GetObjectType(pen_handle), 0u) << "the pen was not deleted";

  // Moved, the object is deleted once, by its new owner.
  ui::Brush moved;
  HBRUSH brush_handle = nullptr;
  {
    ui::Brush brush = ui::SolidBrush(RGB(9, 9, 9));
    brush_handle = brush.Get();
    moved = std::move(brush);
  }
  EXPECT_EQ(GetObjectType(brush_handle), static_cast<DWORD>(OBJ_BRUSH));
  moved.Reset();
  EXPECT_EQ(GetObjectType(brush_handle), 0u);
}

TEST(Gdi, TheGradientRunsFromTheTopColourToTheBottomColour) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -101, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  ui::Bitmap picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ui::MemoryDc dc(nullptr);
  {
    ui::Selection in(dc.Get(), picture);
    ui::FillGradient(dc.Get(), RECT{0, 0, 4, 101}, RGB(0, 100, 200), RGB(200, 100, 0));
    ui::FillGradient(dc.Get(), RECT{2, 100, 4, 101}, RGB(7, 8, 9), RGB(250, 250, 250));
  }
  EXPECT_EQ(PixelAt(picture.Get(), 0, 0), RGB(0, 100, 200));
  EXPECT_EQ(PixelAt(picture.Get(), 1, 50), RGB(100, 100, 100));
  EXPECT_EQ(PixelAt(picture.Get(), 0, 100), RGB(200, 100, 0));
  // Within its rectangle only; one line is the top colour.
  EXPECT_EQ(PixelAt(picture.Get(), 3, 100), RGB(7, 8, 9));
  EXPECT_EQ(PixelAt(picture.Get(), 1, 100), RGB(200, 100, 0));
}

TEST(Placement, SetTopmostTogglesTheTopmostState) {
  HWND window = CreateWindowExA(0, "STATIC", "topmost probe", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ui::SetTopmost(window, true);
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ui::SetTopmost(window, false);
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  DestroyWindow(window);
}

}  // namespace
}  // namespace karvo::test
