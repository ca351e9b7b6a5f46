// Runs the registry scripts (.rgs) that are kept as "REGISTRY" resources:
//
//   HKCR {
//     NoRemove CLSID {
//       ForceRemove %CLSID% = s 'A class' {
//         InprocServer32 = s '%MODULE%' { val ThreadingModel = s 'Apartment' }
//       }
//     }
//   }
//
// Unregistering removes a key once nothing is left below it; a ForceRemove key goes with all that
// it holds, a NoRemove key stays.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

namespace talmic {

// A variable of a script, such as L"%MODULE%", and the text it stands for.
struct Replacement {
  std::wstring_view variable;
  std::wstring text;
};

enum class Registration { Add, Remove };

// May throw std::bad_alloc.
HRESULT RunRegistryScript(UINT resourceId, Registration action,
                          std::span<const Replacement> replacements);

}  // namespace talmic
