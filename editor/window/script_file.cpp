// Reading a script file whole, and replacing one only once its successor is on disk.
#include "editor/window/script_file.h"

#include "core/errors/numbers.h"
#include "platform/handles.h"
#include "platform/rich_text.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/text_lines.h"

namespace talmic {
namespace {

// The open flags hold the format in their lowest four bits and CreateFile's disposition above it.
constexpr UINT kFieldBits = 4;
constexpr UINT kFieldMask = 0xF;
constexpr UINT kAnyFormat = 0;

constexpr size_t kMaxBytesPerCharacter = 4;
constexpr std::string_view kRtfSignature = "{\\rtf";

UniqueHandle Open(const std::wstring& path, DWORD access, DWORD disposition) {
  return UniqueHandle(
      NullIfInvalid(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

HRESULT ReadBytes(const std::wstring& path, DWORD disposition, uint64_t limit, std::string& bytes) {
  const DWORD access = GENERIC_READ | (disposition == TRUNCATE_EXISTING ? GENERIC_WRITE : 0);
  const UniqueHandle file = Open(path, access, disposition ? disposition : OPEN_ALWAYS);
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size)) return HResultFromLastError();
  if (size.HighPart || size.LowPart > limit) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);

  bytes.resize(size.LowPart);
  DWORD read;
  if (!ReadFile(file.get(), bytes.data(), bytes.size(), &read, nullptr)) {
    return HResultFromLastError();
  }
  bytes.resize(read);
  return S_OK;
}

// Empty when the code page is unknown.
std::wstring Decode(std::string_view bytes, UINT codePage) {
  if (codePage == kUtf16CodePage) {
    return {reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)};
  }
  std::wstring text(bytes.size(), L'\0');
  text.resize(
      MultiByteToWideChar(codePage, 0, bytes.data(), bytes.size(), text.data(), text.size()));
  return text;
}

HRESULT WriteBytes(UniqueHandle file, std::string_view bytes) {
  DWORD written;
  const bool onDisk = WriteFile(file.get(), bytes.data(), bytes.size(), &written, nullptr) &&
                      FlushFileBuffers(file.get());
  return onDisk ? S_OK : HResultFromLastError();
}

// Keeps what the older file had besides its contents, its access rights above all.
HRESULT PutInPlace(const std::wstring& draft, const std::wstring& path) {
  if (MoveFileW(draft.c_str(), path.c_str())) return S_OK;
  const bool writable = Open(path, GENERIC_WRITE, OPEN_EXISTING) != nullptr;
  if (writable && ReplaceFileW(path.c_str(), draft.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return S_OK;
  }
  return HResultFromLastError();
}

}  // namespace

HRESULT ReadScriptFile(const std::wstring& path, UINT openFlags, UINT codePage, size_t limit,
                       ScriptFile& file) {
  std::string bytes;
  const HRESULT hr = ReadBytes(path, openFlags >> kFieldBits & kFieldMask,
                               uint64_t{limit} * kMaxBytesPerCharacter, bytes);
  if (FAILED(hr) || bytes.empty()) return hr;

  const UINT format = openFlags & kFieldMask;
  if ((format == tomRTF || format == kAnyFormat) && bytes.starts_with(kRtfSignature)) {
    if (bytes.size() > limit) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    file.rtf = std::move(bytes);
    return S_OK;
  }

  file.text = StripLineFeeds(Decode(bytes, codePage));
  if (file.text.size() > limit) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
  const bool isText = !file.text.empty() && file.text.find(L'\0') == file.text.npos;
  return isText ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
}

HRESULT WriteScriptFile(const std::wstring& path, std::wstring_view text) {
  const std::string bytes = WideToAnsi(AddLineFeeds(text));
  const std::wstring draft = path + L'~' + std::to_wstring(GetCurrentThreadId());
  UniqueHandle file = Open(draft, GENERIC_WRITE, CREATE_NEW);
  if (!file) return HResultFromLastError();
  const OnExit discard([&] { DeleteFileW(draft.c_str()); });

  const HRESULT hr = WriteBytes(std::move(file), bytes);
  return FAILED(hr) ? hr : PutInPlace(draft, path);
}

}  // namespace talmic
