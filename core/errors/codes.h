// The run-time errors that the engine raises by number, and the limits that a compile can pass.
// Their texts are in texts.cpp.
#pragma once

namespace talmic {

enum class RuntimeError : int {
  ReturnWithoutGoSub = 3,
  InvalidCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  TypeMismatch = 13,
  CannotPerform = 17,
  UserInterrupt = 18,
  ResumeWithoutError = 20,
  OutOfStackSpace = 28,
  ProcedureNotDefined = 35,
  ErrorLoadingDll = 48,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  TransferFailed = 60,
  DiskFull = 61,
  BadRecordNumber = 63,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
  ObjectNotSet = 91,
  ForNotInitialized = 92,
  ObjectRequired = 424,
  CannotCreateObject = 429,
  FileOrClassNotFound = 432,
  NotSupported = 445,
  NamedArgumentNotFound = 448,
  ArgumentNotOptional = 449,
  WrongArgumentCount = 450,
  NotACollection = 451,
  DllFunctionNotFound = 453,
  ByRefTypeMismatch = 480,
};

// Each is raised with a code of its own and its text as the detail, at the line where the script
// passed it.
enum class Limit {
  Nesting,  // the parser's stack: blocks within blocks, parentheses within parentheses
  ExpressionDepth,
  ProcedureSize,  // the nodes of the tree, which holds one procedure at a time
  StatementSize,  // the same, for a statement or a definition outside procedures
  FixedStringLength,
  NegativeStringLength,
  TypeSize,
  TypeCells,
  TypeDepth,
  DeclareParameters,
  DialogSize,
};

}  // namespace talmic
