// The texts of run-time and compile errors.
#include "core/errors/texts.h"

#include <algorithm>
#include <cwchar>

#include "talmic.h"

namespace talmic {
namespace {

// Finds the wording for an error in constant tables, by number for run-time errors and by HRESULT
// for compile errors. Lookups can be chained, one table's answer being the fallback for another,
// so a small table of exceptions overrides a larger one. Run-time texts are returned as pointers
// to literals, which need no memory and never expire. Compile texts are built as new strings,
// because the detail has to be inserted, and fall back to the system's own message.
struct ErrorText {
  // Holds an error number in the run-time tables and an HRESULT in the compile tables; on Windows
  // both fit in a long.
  long code;
  const wchar_t* text;
};

// Serves as the text of some rows below and as the fallback of ErrorTextW. GetRuntimeErrorText has
// a fallback of its own, spelled without hyphens.
constexpr wchar_t kCustomErrorText[] = L"Application-defined or object-defined error";

// The search is linear, so the order of rows is only for the reader. A number without a row, such
// as 60, gets the fallback text of whichever function was asked.
constexpr ErrorText kRuntimeTexts[] = {
    {3, L"Return without GoSub"},
    {5, L"Invalid procedure call or argument"},
    {6, L"Overflow"},
    {7, L"Out of memory"},
    {9, L"Subscript out of range"},
    {10, L"Array is fixed or temporarily locked"},
    {11, L"Division by zero"},
    {13, L"Type mismatch"},
    {14, L"Out of string space"},
    {16, L"Expression too complex"},
    {17, L"Can't perform requested operation"},
    {18, L"User interrupt occurred"},
    {20, L"Resume without error"},
    {28, L"Out of stack space"},
    {35, L"Sub or Function not defined"},
    {47, L"Too many DLL application clients"},
    {48, L"Error in loading DLL"},
    {49, L"Bad DLL calling convention"},
    {51, L"Internal error"},
    {52, L"Bad file name or number"},
    {53, L"File not found"},
    {54, L"Bad file mode"},
    {55, L"File already open"},
    {57, L"Device I/O error"},
    {58, L"File already exists"},
    {59, L"Bad record length"},
    {61, L"Disk full"},
    {62, L"Input past end of file"},
    {63, L"Bad record number"},
    {67, L"Too many files"},
    {68, L"Device unavailable"},
    {70, L"Permission denied"},
    {71, L"Disk not ready"},
    {74, L"Can't rename with different drive"},
    {75, L"Path/File access error"},
    {76, L"Path not found"},
    {91, L"Object variable or With block variable not set"},
    {92, L"For loop not initialized"},
    {93, L"Invalid pattern string"},
    {94, L"Invalid use of Null"},
    {96,
     L"Unable to sink events of object because the object is already firing events to the maximum "
     L"number of event receivers that it supports"},
    {97, L"Can not call friend function on object which is not an instance of defining class"},
    {98,
     L"A property or method call cannot include a reference to a private object, either as an "
     L"argument or as a return value"},
    {321, L"Invalid file format"},
    {322, L"Can't create necessary temporary file"},
    {325, L"Invalid format in resource file"},
    {380, L"Invalid property value"},
    {381, L"Invalid property array index"},
    {382, L"Set not supported at runtime"},
    {383, L"Set not supported (read-only property)"},
    {384, kCustomErrorText},
    {385, L"Need property array index"},
    {386, kCustomErrorText},
    {387, L"Set not permitted"},
    {393, L"Get not supported at runtime"},
    {394, L"Get not supported (write-only property)"},
    {422, L"Property not found"},
    {423, L"Property or method not found"},
    {424, L"Object required"},
    {429, L"ActiveX component can't create object"},
    {430, L"Class does not support Automation or does not support expected interface"},
    {432, L"File name or class name not found during Automation operation"},
    {438, L"Object doesn't support this property or method"},
    {440, L"Automation error"},
    {442,
     L"Connection to type library or object library for remote process has been lost. Press OK for "
     L"dialog to remove reference."},
    {443, L"Automation object does not have a default value"},
    {445, L"Object doesn't support this action"},
    {446, L"Object doesn't support named arguments"},
    {447, L"Object doesn't support current locale setting"},
    {448, L"Named argument not found"},
    {449, L"Argument not optional"},
    {450, L"Wrong number of arguments or invalid property assignment"},
    {451,
     L"Property let procedure not defined and property get procedure did not return an object"},
    {452, L"Invalid ordinal"},
    {453, L"Specified DLL function not found"},
    {454, L"Code resource not found"},
    {455, L"Code resource lock error"},
    {457, L"This key is already associated with an element of this collection"},
    {458, L"Variable uses an Automation type not supported in Talmic"},
    {459, L"Object or class does not support the set of events"},
    {460, L"Invalid Clipboard format"},
    {461, L"Method or data member not found"},
    {462, L"The remote server machine does not exist or is unavailable"},
    {463, L"Class not registered on local machine"},
    {480, L"ByRef argument type mismatch"},
    {481, L"Invalid picture"},
    {482, L"Printer error"},
    {735, L"Can't save file to TEMP"},
    {744, L"Search text not found"},
    {746, L"Replacements too long"},
};

// Where Err.Raise words an error differently.
constexpr ErrorText kRaisedTexts[] = {
    {0, L""},
    {10, L"This array is fixed or temporarily locked"},
    {460, L"Invalid clipboard format"},
    {480, kCustomErrorText},
};

// "%s" stands for the error's detail.
constexpr ErrorText kCompileTexts[] = {
    {E_SCRIPT_NEEDS_SUBSCRIPT, L"Array name needs subscript\n"},
    {E_SCRIPT_ARRAY_BYVAL, L"Array argument must be ByRef"},
    {E_SCRIPT_ASSIGNMENT_NOT_ALLOWED, L"Assignment not allowed\n"},
    {E_SCRIPT_TOO_LARGE, L"Cannot run script larger than 64k"},
    {E_SCRIPT_BYREF_STRING, L"Can't ReAlloc ByRef String"},
    {E_SCRIPT_EXPECTED_ARRAY, L"Expected array"},
    {E_SCRIPT_EXIT_OUTSIDE_LOOP, L"Exit For/Do not within For/Do Loop\n"},
    {E_SCRIPT_FUNCTION_REDEFINED, L"Function already defined"},
    {E_SCRIPT_ILLEGAL_INSTRUCTION, L"Illegal instruction in interpreter\n"},
    {E_SCRIPT_LABEL_NOT_DEFINED, L"Label not defined\n"},
    {E_SCRIPT_TOO_MANY_PARAMETERS, L"Max number of parameters exceeded\n"},
    {E_SCRIPT_RECORD_BYVAL, L"User-defined type may not be passed ByVal"},
    {E_SCRIPT_UNKNOWN_SYSTEM_ERROR, L"Unknown system error"},
    {E_SCRIPT_WRONG_DIMENSIONS, L"Wrong number of dimensions\n"},
    {DISP_E_MEMBERNOTFOUND, L"Method or data member not found: %s\n"},
    {DISP_E_UNKNOWNNAME, L"Variable not defined: %s\n"},
    {DISP_E_EXCEPTION, L"Method exception: %s\n"},
    {DISP_E_BADPARAMCOUNT, L"Wrong number of arguments\n"},
    {DISP_E_PARAMNOTOPTIONAL, L"Argument not optional\n"},
    {TYPE_E_AMBIGUOUSNAME, L"Duplicate definition: %s\n"},
    {TYPE_E_TYPEMISMATCH,
     L"Type declaration character does not match declared data type for symbol: %s\n"},
    {E_FAIL, L"%s\n"},
    {E_SCRIPT_CANNOT_COMPLETE, L"%s\n"},
    {E_SCRIPT_SYMBOL_TABLE_FULL, L"Symbol table full\n"},
    {E_SCRIPT_NO_PROCEDURE, L"Sub or function not defined: %s\n"},
    {E_SCRIPT_INVALID_IMAGE, L"Invalid file\n"},
    // A limit says which it is in the detail.
    {E_SCRIPT_LIMIT, L"%s\n"},
    {DISP_E_OVERFLOW, L"%s\n"},
    {E_OUTOFMEMORY, L"%s\n"},
};

// Null stands for the system's message.
constexpr ErrorText kCompileTextsWithoutDetail[] = {
    {DISP_E_EXCEPTION, L"Automation method exception\n"},
    {E_FAIL, L"Unspecified failure\n"},
    {E_SCRIPT_CANNOT_COMPLETE, L"Unspecified failure\n"},
    {E_SCRIPT_LIMIT, nullptr},
    {DISP_E_OVERFLOW, nullptr},
    {E_OUTOFMEMORY, nullptr},
};

// Ties a limit to the code it is raised with and the text that goes along as the detail.
// Context::RaiseLimit passes both to RaiseError, and the "%s" formats above then turn the detail
// into the whole compile message.
struct LimitText {
  Limit limit;
  LimitError error;
};

// The codes are those that hosts have always had for these failures. The parse tree's nodes run
// out only for the biggest procedure or statement, and that is no shortage of the machine's memory.
constexpr LimitText kLimitTexts[] = {
    {Limit::Nesting, {E_SCRIPT_LIMIT, L"Blocks or parentheses nested too deeply"}},
    {Limit::ExpressionDepth, {E_SCRIPT_LIMIT, L"Expression too complex"}},
    {Limit::ProcedureSize, {E_OUTOFMEMORY, L"Procedure too large"}},
    {Limit::StatementSize, {E_OUTOFMEMORY, L"Statement too large"}},
    {Limit::FixedStringLength,
     {DISP_E_OVERFLOW, L"Fixed-length String longer than 32,767 characters"}},
    {Limit::NegativeStringLength, {DISP_E_OVERFLOW, L"Fixed-length String of negative length"}},
    {Limit::TypeSize, {DISP_E_OVERFLOW, L"Type larger than 32,767 bytes"}},
    {Limit::TypeCells, {DISP_E_OVERFLOW, L"Type with more than 32,767 fields"}},
    {Limit::TypeDepth, {DISP_E_OVERFLOW, L"Types nested more than 32 deep"}},
    {Limit::DeclareParameters, {E_SCRIPT_LIMIT, L"Max number of parameters exceeded"}},
    {Limit::DialogSize, {E_SCRIPT_LIMIT, L"Dialog larger than 16,384 bytes"}},
};

// Taking the array by reference keeps its length, so the search knows where the table ends. If a
// code appeared twice, the first row would win. The result points at a literal or is the fallback
// itself.
template <size_t kCount>
const wchar_t* Find(const ErrorText (&table)[kCount], long code, const wchar_t* fallback) {
  const ErrorText* row = std::ranges::find(table, code, &ErrorText::code);
  // A row whose text is null gives null and not the fallback. GetCompileErrorText relies on this
  // to tell "use the system's message" from "no row here".
  return row != std::end(table) ? row->text : fallback;
}

std::wstring SystemMessage(HRESULT hr) {
  constexpr DWORD kNeutralLanguage = 0;
  wchar_t text[1024];
  // No insert arguments are passed, so FORMAT_MESSAGE_IGNORE_INSERTS is needed to leave sequences
  // such as %1 in a system message as plain text. The call returns 0 when the system doesn't know
  // the code or the text doesn't fit the buffer.
  if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, hr,
                      kNeutralLanguage, text, std::size(text), nullptr)) {
    // The user then at least sees the code in hexadecimal: 0x80040200 gives "(0x80040200)".
    std::swprintf(text, std::size(text), L"(0x%lx)", hr);
  }
  // The conversion to std::wstring copies the text before the local buffer goes away.
  return text;
}

}  // namespace

// Number 13 gives "Type mismatch" and 1000 gives the fallback, so the result is never null.
// SetErrorRecord counts on this lookup allocating nothing when it presets the out-of-memory text.
const wchar_t* GetRuntimeErrorText(long number) {
  return Find(kRuntimeTexts, number, L"Application defined or object defined error");
}

const wchar_t* ErrorTextW(long number) {
  // The inner search runs first, and its answer is used only if kRaisedTexts has no row. Number 10
  // gets the wording from kRaisedTexts, 6 gets "Overflow" from the main table, and 1000 gets the
  // custom text. Number 0 has a row with an empty text, so it doesn't end up with the custom one.
  return Find(kRaisedTexts, number, Find(kRuntimeTexts, number, kCustomErrorText));
}

// Picks a format, then puts the detail in it. A code that has no format, or one marked null for
// want of a detail, gets the system's message instead.
std::wstring GetCompileErrorText(HRESULT hr, std::wstring_view detail) {
  const wchar_t* format = Find(kCompileTexts, hr, nullptr);
  // The format already found is the fallback, so a code without a special row keeps it. With no
  // detail E_FAIL becomes "Unspecified failure", DISP_E_OVERFLOW becomes null, and "Label not
  // defined" stays the same.
  if (format && detail.empty()) format = Find(kCompileTextsWithoutDetail, hr, format);
  // Tested after both lookups, because either can yield null, and a null pointer must not reach
  // the std::wstring below.
  if (!format) return SystemMessage(hr);
  std::wstring text = format;
  constexpr std::wstring_view kPlaceholder = L"%s";
  // DISP_E_UNKNOWNNAME with the detail "x" gives "Variable not defined: x" and a line break. A
  // format without the placeholder ignores the detail. Plain replacement, unlike a printf call,
  // leaves percent signs within the detail as they are.
  if (const size_t at = text.find(kPlaceholder); at != text.npos) {
    text.replace(at, kPlaceholder.size(), detail);
  }
  return text;
}

LimitError DescribeLimit(Limit limit) {
  // The search result is dereferenced without a test for the end, so each value of Limit must have
  // a row in kLimitTexts. All present values do; a new one needs its row added along with it.
  // Limit::ProcedureSize, for example, gives E_OUTOFMEMORY with "Procedure too large".
  return std::ranges::find(kLimitTexts, limit, &LimitText::limit)->error;
}

}  // namespace talmic
