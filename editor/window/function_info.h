// What type information tells the editor about functions: their spelling and their prototypes.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

namespace talmic {

// The prototype of the function that `binder` knows by that name, such as
// "Foo( ByVal a As Integer, [b As String] ) As Long". Empty for no binder, no such function, and a
// function with no fixed parameters to show.
std::wstring BuildCallTipText(ITypeComp* binder, std::wstring_view name);

// Both look among the built-ins and then among the host's functions, and are empty for no find.
std::wstring FindCallTip(std::wstring_view name, ITypeComp* hostFunctions);
std::wstring FindFunctionName(std::wstring_view name, ITypeComp* hostFunctions);

std::vector<std::wstring> BuiltinNames();

}  // namespace talmic
