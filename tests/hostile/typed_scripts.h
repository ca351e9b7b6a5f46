// Scripts made to meet the fast loop wherever it reaches: values of every simple type and texts,
// moved and worked on in variables, fields of records, elements of arrays and ByRef parameters,
// with a print of what each assignment left, so that a run shows every step and not just the end.
#pragma once

#include <string>

#include "tests/hostile/mutation.h"

namespace talmic::test {

std::string MakeTypedScript(Dice& dice);

}  // namespace talmic::test
