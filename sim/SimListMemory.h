#pragma once

#include <QByteArray>
#include <QVector>

namespace vd {

// The instrument's list memory: 200 steps divided into 1, 2, 4 or 8 equal files.
// A fresh instrument is not partitioned (area 0) and refuses list commands until it is.
class SimListMemory
{
public:
    static constexpr int TotalSteps = 200;

    struct Step {
        double voltage = 0.0;
        double current = 0.0;
        int widthMs = 0;
    };
    struct File {
        QByteArray mode = QByteArrayLiteral("STEP");
        int count = 0;
        QVector<Step> steps;
    };

    int area() const { return m_files.size(); }
    int stepsPerFile() const { return m_files.isEmpty() ? 0 : TotalSteps / m_files.size(); }
    bool isValidArea(int files) const { return files == 1 || files == 2 || files == 4 || files == 8; }

    // Repartitioning erases every file, as on the instrument; file 1 becomes selected.
    bool partition(int files);
    void clear(); // back to "not partitioned"

    int selectedFile() const { return m_selected; } // 1-based, 0 when not partitioned
    bool select(int file);

    // 1-based; an empty File for numbers out of range.
    File file(int number) const;
    // The selected file, or nullptr when not partitioned.
    File* selected();

private:
    QVector<File> m_files;
    int m_selected = 0;
};

} // namespace vd
