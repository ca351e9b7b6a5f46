// The maps from HRESULTs to run-time error numbers. The engine and the Err object agree on most
// codes, and scripts rely on where they do not.
#include "core/errors/numbers.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>

namespace talmic {
namespace {

// Translates failure codes into the numbers that scripts see, by searching small tables in order.
// The engine and the Err object each have rows of their own, which are searched before the shared
// ones, so the same HRESULT can give a different number on each side. Codes that already carry a
// number in FACILITY_CONTROL skip the tables. What happens to an unlisted code is up to the two
// public functions, not the search.
struct Mapping {
  HRESULT hr;
  long number;
};

// ERROR_FILE_NOT_FOUND, which is 2, becomes 0x80070002, the form in which HResultFromLastError
// reports it.
constexpr HRESULT Win32(DWORD error) { return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, error); }

// Several codes may share a number, as the six that give 429 do, so the table can't be read
// backwards to recover a code.
constexpr Mapping kCommon[] = {
    {E_NOTIMPL, 445},
    {E_NOINTERFACE, 430},
    {E_OUTOFMEMORY, 7},
    {E_INVALIDARG, 5},
    {DISP_E_UNKNOWNINTERFACE, 438},
    {DISP_E_UNKNOWNNAME, 438},
    {DISP_E_PARAMNOTFOUND, 448},
    {DISP_E_TYPEMISMATCH, 13},
    {DISP_E_NONAMEDARGS, 446},
    {DISP_E_BADVARTYPE, 458},
    {DISP_E_OVERFLOW, 6},
    {DISP_E_BADINDEX, 9},
    {DISP_E_UNKNOWNLCID, 447},
    {DISP_E_ARRAYISLOCKED, 10},
    {DISP_E_BADPARAMCOUNT, 450},
    {DISP_E_PARAMNOTOPTIONAL, 449},
    {DISP_E_NOTACOLLECTION, 451},
    {DISP_E_DIVBYZERO, 11},
    {TYPE_E_DLLFUNCTIONNOTFOUND, 453},
    {TYPE_E_TYPEMISMATCH, 13},
    {TYPE_E_OUTOFBOUNDS, 9},
    {TYPE_E_IOERROR, 57},
    {TYPE_E_CANTCREATETMPFILE, 322},
    {TYPE_E_CANTLOADLIBRARY, 48},
    {STG_E_FILENOTFOUND, 432},
    {STG_E_PATHNOTFOUND, 76},
    {STG_E_TOOMANYOPENFILES, 67},
    {STG_E_NOMOREFILES, 67},
    {STG_E_ACCESSDENIED, 70},
    {STG_E_DISKISWRITEPROTECTED, 70},
    {STG_E_LOCKVIOLATION, 70},
    {STG_E_INUSE, 70},
    {STG_E_NOTCURRENT, 70},
    {STG_E_INSUFFICIENTMEMORY, 7},
    {STG_E_SHAREVIOLATION, 75},
    {STG_E_FILEALREADYEXISTS, 58},
    {STG_E_MEDIUMFULL, 61},
    {STG_E_INVALIDNAME, 53},
    {STG_E_CANTSAVE, 57},
    {REGDB_E_CLASSNOTREG, 429},
    {MK_E_UNAVAILABLE, 429},
    {CO_E_CLASSSTRING, 429},
    {CO_E_APPNOTFOUND, 429},
    {CO_E_APPDIDNTREG, 429},
    {CO_E_SERVER_EXEC_FAILURE, 429},
    {MK_E_INVALIDEXTENSION, 432},
    {MK_E_CANTOPENFILE, 432},
};

// DISP_E_MEMBERNOTFOUND is 443 here and 438 in the rows for Err, which is why it can't move to the
// shared table.
constexpr Mapping kEngineOnly[] = {
    {E_UNEXPECTED, 51},
    {E_POINTER, 51},
    {E_FAIL, 51},
    {DISP_E_MEMBERNOTFOUND, 443},
    {Win32(ERROR_FILE_NOT_FOUND), 53},
    {Win32(ERROR_PATH_NOT_FOUND), 76},
    {Win32(ERROR_TOO_MANY_OPEN_FILES), 67},
    {Win32(ERROR_ACCESS_DENIED), 75},
    {Win32(ERROR_INVALID_HANDLE), 52},
    {Win32(ERROR_INVALID_DRIVE), 68},
    {Win32(ERROR_CURRENT_DIRECTORY), 75},
    {Win32(ERROR_NOT_SAME_DEVICE), 74},
    {Win32(ERROR_WRITE_PROTECT), 70},
    {Win32(ERROR_NOT_READY), 71},
    {Win32(ERROR_SHARING_VIOLATION), 75},
    {Win32(ERROR_LOCK_VIOLATION), 70},
    {Win32(ERROR_WRONG_DISK), 75},
    {Win32(ERROR_HANDLE_DISK_FULL), 61},
    {Win32(ERROR_BAD_NETPATH), 76},
    {Win32(ERROR_BAD_NET_NAME), 76},
    {Win32(ERROR_FILE_EXISTS), 75},
    {Win32(ERROR_DISK_FULL), 61},
    {Win32(ERROR_INVALID_NAME), 52},
    {Win32(ERROR_DIR_NOT_EMPTY), 75},
    {Win32(ERROR_BAD_PATHNAME), 76},
    {Win32(ERROR_ALREADY_EXISTS), 75},
    {Win32(ERROR_FILENAME_EXCED_RANGE), 52},
    {Win32(ERROR_DIRECTORY), 76},
};

// E_ACCESSDENIED has the same value as Win32(ERROR_ACCESS_DENIED), 0x80070005. It gives 70 here
// but 75 for the engine.
constexpr Mapping kErrOnly[] = {
    {E_ABORT, 287},       {DISP_E_MEMBERNOTFOUND, 438}, {TYPE_E_FIELDNOTFOUND, 461},
    {E_ACCESSDENIED, 70}, {CLASS_E_NOTLICENSED, 429},   {Win32(RPC_S_SERVER_UNAVAILABLE), 462},
};

std::optional<long> FindNumber(HRESULT hr, std::span<const Mapping> ownRows) {
  // The low word is the number: 0x800A000D gives 13.
  if (FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_CONTROL) return HRESULT_CODE(hr);
  for (const std::span<const Mapping> rows : {ownRows, std::span<const Mapping>(kCommon)}) {
    const auto row = std::ranges::find(rows, hr, &Mapping::hr);
    if (row != rows.end()) return row->number;
  }
  return std::nullopt;
}

}  // namespace

long HResultToRuntimeError(HRESULT hr, long preset) {
  // These two tests must precede the search, which would answer 53 and 75. They also depend on
  // errno as the last C runtime call left it.
  if (hr == Win32(ERROR_FILE_NOT_FOUND) && errno == ENOENT) return 76;
  if (hr == Win32(ERROR_ACCESS_DENIED) && errno == EBADF) return 54;
  const bool ownNumber = SUCCEEDED(hr) || HRESULT_FACILITY(hr) == FACILITY_NULL;
  // E_ABORT has no row on this side and belongs to FACILITY_NULL, so it is returned unchanged.
  // CLASS_E_NOTLICENSED belongs to another facility and gives `preset`.
  return FindNumber(hr, kEngineOnly).value_or(ownNumber ? hr : preset);
}

long ErrorNumberFromHResult(HRESULT hr) {
  return SUCCEEDED(hr) ? 0 : FindNumber(hr, kErrOnly).value_or(hr);
}

HRESULT HResultFromLastError() {
  const DWORD error = GetLastError();
  // HRESULT_FROM_WIN32 turns ERROR_SUCCESS into S_OK, which would make a failed call look like a
  // success.
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace talmic
