// Literals, named constants and the expressions made of them, all evaluated while compiling.
#pragma once

#include <cstdint>

#include "core/compiler/parse_node.h"

namespace talmic {

struct Compiler;

bool IsConstant(const ParseNode& node);

// The slot that holds the value of a constant node. Nothing is emitted.
int CompileConstant(Compiler& compiler, ParseNode& node);

// The same value as a Long, without taking a slot.
int32_t ConstantToLong(Compiler& compiler, ParseNode& node);

}  // namespace talmic
