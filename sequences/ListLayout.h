#pragma once

namespace vd {

// The instrument's list memory of 200 steps divided by the area mode (selection index k,
// 0 to 3) into 1, 2, 4 or 8 equal list files. Grid rows are numbered 1 to 200.
class ListLayout
{
public:
    static constexpr int TotalSteps = 200;
    static constexpr int AreaModeCount = 4;

    // 2 to the power k; an index outside 0..3 counts as 0 (one file).
    static int fileCount(int areaIndex);
    static int stepsPerFile(int areaIndex) { return TotalSteps / fileCount(areaIndex); }
    // First and last grid row of file f0 (0-based) when the memory holds `files` files.
    static int firstRow(int fileIndex, int files) { return fileIndex * TotalSteps / files + 1; }
    static int lastRow(int fileIndex, int files) { return (fileIndex * TotalSteps + TotalSteps) / files; }
    // The 1-based file that holds grid row r (1..200).
    static int fileOfRow(int row, int files) { return files * row / (TotalSteps + 1) + 1; }
};

} // namespace vd
