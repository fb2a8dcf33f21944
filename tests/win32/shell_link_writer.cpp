/*
 * Writes and reads back shortcut files through the shell's own link object. Each of the two
 * functions opens COM for the length of the call with ComScope, creates the link object with
 * CoCreateInstance, and reaches the file on disk through the object's IPersistFile interface.
 * ComPtr releases each interface when its scope ends. Because `com` is declared first in both
 * functions, every interface is released before CoUninitialize runs.
 */
#include "tests/win32/shell_link_writer.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// COM for this thread, while the object lives.
class ComScope {
 public:
  // The result of CoInitialize is kept for the destructor. S_FALSE (COM already open on this
  // thread) also counts as SUCCEEDED and also needs its matching CoUninitialize.
  ComScope() : result_(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // Hands the slot to CoCreateInstance or QueryInterface to fill. It is used here only on an empty
  // ComPtr, so no held pointer is overwritten.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace

bool WriteShellLink(const std::string& link_path, const LinkSpec& spec) {
  // Declared before the ComPtrs, so it is destroyed after them and every Release happens while COM
  // is still open.
  ComScope com;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Out()))))
    return false;
  // The path is always set. The optional fields below are set only when non-empty, so an empty
  // field keeps the link object's own default.
  if (FAILED(link->SetPath(win::Wide(spec.target).c_str()))) return false;
  if (!spec.arguments.empty() && FAILED(link->SetArguments(win::Wide(spec.arguments).c_str())))
    return false;
  if (!spec.working_folder.empty() &&
      FAILED(link->SetWorkingDirectory(win::Wide(spec.working_folder).c_str())))
    return false;
  if (!spec.description.empty() &&
      FAILED(link->SetDescription(win::Wide(spec.description).c_str())))
    return false;
  if (!spec.icon_file.empty() &&
      FAILED(link->SetIconLocation(win::Wide(spec.icon_file).c_str(), spec.icon_index)))
    return false;
  // Always set, so LinkSpec's default of 1 is written when the caller leaves it.
  if (FAILED(link->SetShowCmd(spec.show_command))) return false;
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))))
    return false;
  // TRUE makes the saved file the object's current file.
  return SUCCEEDED(file->Save(win::Wide(link_path).c_str(), TRUE));
}

bool ReadShellLinkBack(const std::string& link_path, LinkSpec& out) {
  ComScope com;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Out()))))
    return false;
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))) ||
      FAILED(file->Load(win::Wide(link_path).c_str(), STGM_READ)))
    return false;
  // One buffer is shared by every getter. Each result is copied out only when its getter succeeds.
  wchar_t text[INFOTIPSIZE] = L"";
  // Reset so that a field whose getter fails keeps LinkSpec's default, for example show_command 1,
  // rather than an earlier value of `out`.
  out = LinkSpec();
  // SLGP_RAWPATH asks for the path as stored, without expanding environment strings.
  if (SUCCEEDED(link->GetPath(text, INFOTIPSIZE, nullptr, SLGP_RAWPATH))) out.target = win::Utf8(text);
  // Cleared before each getter, so a getter that succeeds without writing yields an empty text
  // instead of the previous field's text.
  text[0] = 0;
  if (SUCCEEDED(link->GetArguments(text, INFOTIPSIZE))) out.arguments = win::Utf8(text);
  text[0] = 0;
  if (SUCCEEDED(link->GetWorkingDirectory(text, INFOTIPSIZE))) out.working_folder = win::Utf8(text);
  text[0] = 0;
  if (SUCCEEDED(link->GetDescription(text, INFOTIPSIZE))) out.description = win::Utf8(text);
  text[0] = 0;
  int index = 0;
  if (SUCCEEDED(link->GetIconLocation(text, INFOTIPSIZE, &index))) {
    out.icon_file = win::Utf8(text);
    out.icon_index = index;
  }
  int show = 0;
  if (SUCCEEDED(link->GetShowCmd(&show))) out.show_command = show;
  // True once the file has loaded, even if some getters failed.
  return true;
}

}  // namespace karvo::test
