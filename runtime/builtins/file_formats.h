// The forms that values take in files: as items of a line, and as bytes.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

enum class ItemStyle {
  Plain,      // Print #: the texts and nothing else
  Delimited,  // Write #: commas between them, quotes around Strings, # around Dates
};

std::wstring JoinItems(Context& ctx, Arguments items, ItemStyle style);

// Assigns the fields of a delimited line in turn, until the fields or the variables run out.
void AssignFields(Context& ctx, std::wstring_view line, Arguments variables);

// Bytes that look like UTF-16 are taken as that, all others as ANSI text.
std::wstring DecodeText(std::string_view bytes);

// The Len bytes that Put writes for a cell. A String is ANSI text, and a record has zeros wherever
// it refers to memory.
std::string BytesOf(Context& ctx, Variable& cell);

// The reverse, for as many bytes as BytesOf gives. A record keeps what it refers to.
void AssignBytes(Context& ctx, Variable& cell, std::string_view bytes);

// The cell itself or, when it holds an object, `property` with that object's default property.
Variable& ValueCellOf(Context& ctx, Variable& cell, Variable& property);

}  // namespace talmic::builtins
