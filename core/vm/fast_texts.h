// The fast loop's steps on texts: loads and stores of String elements, and comparisons of texts.
#pragma once

#include "core/vm/fast_cell.h"
#include "core/vm/linker.h"

namespace talmic {

// Runs a step on texts that the loop has left: a comparison of two texts, of cells or of String
// parts, or an element of texts loaded or stored. Gives where it leads, or null for any other
// step, which changes nothing. The loop leaves these alone: a call there would keep the truth of
// every comparison in memory.
const Step* StepOnTexts(const Step& step, Variable* frame, FastCell a, FastCell b, FastCell d);

}  // namespace talmic
