#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/geometry.h"

namespace DXF {

// How deep blocks may insert blocks; a block that inserts itself stops here.
inline constexpr int kDeepestNesting = 16;

// A loaded drawing as the renderer reads it: the model and its layer table,
// with what is worked out once per load so that a redraw costs what is
// visible: a box per top-level entity and per block, the blocks by name and
// the layers' colours by name. It refers to the model and the table, which
// must outlive it and stay unchanged.
class PreparedDrawing {
 public:
  PreparedDrawing(const DxfDrawing& drawing, const std::vector<DxfLayer>& layers);

  const DxfDrawing& Model() const { return *drawing_; }
  const std::vector<DxfLayer>& Layers() const { return *layers_; }

  // Index of the first block named `name`, -1 when no block has that name.
  int FindBlock(std::string_view name) const;
  // The colour number of a layer, as LayerColor gives it.
  int16_t LayerColorNumber(std::string_view layer) const;
  // The drawing-space box of top-level entity i (empty for one that draws nothing).
  const Box& EntityBox(size_t i) const { return entityBoxes_[i]; }
  // The box of block k in its own coordinates.
  const Box& BlockBox(size_t k) const { return blockBoxes_[k]; }
  // The box of entity j of block k, in the block's coordinates.
  const Box& BlockEntityBox(size_t k, size_t j) const { return blockEntityBoxes_[k][j]; }
  // The box of the whole drawing, empty when nothing gives a point.
  const Box& Extents() const { return extents_; }

 private:
  void ComputeBlockBox(size_t k, std::vector<char>& state);
  Box ListEntityBox(const std::vector<DxfEntity>& list, size_t i, std::vector<char>& state);

  const DxfDrawing* drawing_;
  const std::vector<DxfLayer>* layers_;
  std::unordered_map<std::string_view, int> blockByName_;
  std::unordered_map<std::string_view, int16_t> layerColors_;
  std::vector<Box> blockBoxes_;
  std::vector<std::vector<Box>> blockEntityBoxes_;
  std::vector<Box> entityBoxes_;
  Box extents_;
};

// Reads position k of an entity as a number into `target`; false, leaving
// `target` as it was, when the entity has no such position or its value is
// not a number. This is how drawing skips a failing step.
bool ReadNumber(const DxfEntity& entity, size_t k, double& target);

}  // namespace DXF
