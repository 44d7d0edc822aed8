// The blob tracker's cell grid and its connected components. A cell's
// parent is a smaller index in the same component, or the cell itself for
// the component's root (its first cell in reading order); unmarked cells
// have no parent. Kernels that follow parents declare the buffer `parents`
// before including this file.
#ifndef ORVELUNE_REGION_MARKS_GLSL
#define ORVELUNE_REGION_MARKS_GLSL

const uint kCellsAcross = 128u;
const uint kCellsDown = 72u;
const uint kCells = kCellsAcross * kCellsDown;
const uint kNoParent = 0xffffffffu;
// Words of one cell's statistics (a RegionMark).
const uint kMarkWords = 8u;

#ifdef OV_REGION_PARENTS
// Parents only ever move to smaller indices, so the walk ends.
uint findRoot(uint cell) {
  uint parent = parents[cell];
  while (parent != cell) {
    cell = parent;
    parent = parents[cell];
  }
  return cell;
}
#endif

#endif
