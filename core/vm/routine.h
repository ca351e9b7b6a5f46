// A script procedure as the executor sees it: the plan of its frames, and the frames themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/values/procedure.h"
#include "core/values/variable.h"

namespace talmic {

class VariableStore;

// A frame is the cells of one activation: the Function's result, then the procedure's variables
// and temporaries. Frames are kept for reuse, so that a call allocates nothing.
class Routine {
 public:
  static constexpr int kResultCell = 0;
  static constexpr int kNoCell = -1;

  // `scratch` tells the temporaries that only ever hold a number that was put there.
  Routine(ProcedureDesc& desc, VariableStore& store, const std::vector<bool>& scratch);

  // Whatever it is assigned, an unbound cell of a number type keeps only a number.
  static bool HoldsOnlyNumbers(const Variable& cell) { return IsNumberType(cell.GetType()); }
  static bool IsNumberType(VARTYPE type) {
    return (type >= VT_I2 && type <= VT_DATE) || type == VT_BOOL;
  }

  const ProcedureDesc& Desc() const { return m_desc; }

  // False when a parameter has no cell of its own, which only a damaged image brings about.
  bool IsSound() const { return m_parameters.size() == m_desc.params.size(); }

  // Where a slot is in a frame; kNoCell for one that all activations share.
  int CellOf(int slot) const;

  size_t FrameSize() const { return m_locals.size() + 1; }
  // Where each parameter is in a frame, and whether it takes a copy.
  struct ParameterCell {
    uint16_t nCell;
    bool bByVal;
  };
  const std::vector<ParameterCell>& ParameterCells() const { return m_parameters; }
  const std::vector<uint16_t>& CellsToClear() const { return m_cellsToClear; }

  // Whether a spare frame is ready as it is, or Acquire has work to do: arrays to make.
  bool FramesAreReady() const { return m_fixedArrays.empty(); }
  Variable* SpareFrame() const { return m_spare.empty() ? nullptr : m_spare.back(); }

  // A frame with every variable empty. Throws std::bad_alloc.
  Variable* Acquire(Context& ctx);
  void Release(Variable* frame) noexcept;

  // The same for a spare frame that is ready, and for a frame whose cells are cleared already.
  void TakeReadyFrame() { m_spare.pop_back(); }
  void Recycle(Variable* frame) {
    if (m_spare.size() == m_spare.capacity()) __builtin_unreachable();  // it has room for all
    m_spare.push_back(frame);
  }

  // Gives back the memory of a deep recursion. No frame may be in use.
  void Trim() noexcept;

 private:
  struct Local {
    const Variable* pPattern;
    int nRecordCell;  // of a field
  };

  void AddLocal(int slot, Variable& pattern, int recordCell, bool scratch);
  void AddFrame();

  ProcedureDesc& m_desc;
  std::vector<Local> m_locals;         // cell 1 and up
  std::vector<uint16_t> m_cellOfSlot;  // over the local range; 0 for none
  std::vector<ParameterCell> m_parameters;
  // When an activation ends; not the result, nor what each activation sets before it reads it.
  std::vector<uint16_t> m_cellsToClear;
  std::vector<uint16_t> m_fixedArrays;  // made when one begins
  std::vector<std::unique_ptr<Variable[]>> m_frames;
  std::vector<Variable*> m_spare;  // has room for all frames
};

}  // namespace talmic
