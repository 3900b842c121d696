<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::ReadingPlot</name>
    <message>
        <source>Voltage/Current/DVM</source>
        <translation>电压/电流/DVM</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
</context>
<context>
    <name>vd::LivePlot</name>
    <message>
        <source>Resume Tracking(&amp;R)</source>
        <translation>自动跟踪(&amp;R)</translation>
    </message>
    <message>
        <source>AutoScale(&amp;S)</source>
        <translation>自动刻度(&amp;S)</translation>
    </message>
    <message>
        <source>Zoom In(&amp;I)</source>
        <translation>放大曲线(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom Out(&amp;O)</source>
        <translation>缩小曲线(&amp;O)</translation>
    </message>
    <message>
        <source>Display Plot(&amp;P)</source>
        <translation>放大图表(&amp;P)</translation>
    </message>
</context>
<context>
    <name>vd::WindowPlot</name>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>DVM(V)</source>
        <translation>DVM(V)</translation>
    </message>
    <message>
        <source>Voltage %1(V)</source>
        <translation>电压 %1(V)</translation>
    </message>
    <message>
        <source>Current %1(A)</source>
        <translation>电流 %1(A)</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>          Value</source>
        <translation>          测量值</translation>
    </message>
    <message>
        <source>          Max</source>
        <translation>          最大值</translation>
    </message>
    <message>
        <source>          Min</source>
        <translation>          最小值</translation>
    </message>
    <message>
        <source>          Mean</source>
        <translation>          平均值</translation>
    </message>
</context>
<context>
    <name>vd::PlotWindow</name>
    <message>
        <source>Plot</source>
        <translation>图表</translation>
    </message>
    <message>
        <source>Scroll Axis Mode</source>
        <translation>卷动坐标模式</translation>
    </message>
    <message>
        <source>Zoom Axis Mode</source>
        <translation>缩放坐标模式</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom the selected area</source>
        <translation>缩放范围</translation>
    </message>
    <message>
        <source>Auto Scale</source>
        <translation>自动刻度</translation>
    </message>
    <message>
        <source>Resume Tracking</source>
        <translation>自动跟踪</translation>
    </message>
    <message>
        <source>Print Plot</source>
        <translation>打印图表</translation>
    </message>
    <message>
        <source>Save plot as a bmp format file</source>
        <translation>保存图表为BMP图像</translation>
    </message>
    <message>
        <source>Load plot from file</source>
        <translation>从文件装载图表</translation>
    </message>
    <message>
        <source>Save plot to file</source>
        <translation>保存图表到文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Open Plot File</source>
        <translation>打开图表文件</translation>
    </message>
    <message>
        <source>Save Plot File As</source>
        <translation>保存图表到文件</translation>
    </message>
    <message>
        <source>Loading plot file...</source>
        <translation>正在装载图表文件...</translation>
    </message>
    <message>
        <source>Saving plot file...</source>
        <translation>正在保存图表文件...</translation>
    </message>
    <message>
        <source>Cannot save the picture &quot;%1&quot;: %2</source>
        <translation>无法保存图像“%1”：%2</translation>
    </message>
    <message>
        <source>Cannot open the plot file &quot;%1&quot;: %2</source>
        <translation>无法打开图表文件“%1”：%2</translation>
    </message>
    <message>
        <source>There is not enough memory to save the plot file &quot;%1&quot;.</source>
        <translation>内存不足，无法保存图表文件“%1”。</translation>
    </message>
    <message>
        <source>Cannot save the plot file &quot;%1&quot;: %2</source>
        <translation>无法保存图表文件“%1”：%2</translation>
    </message>
</context>
<context>
    <name>vd::PlotFileWork</name>
    <message>
        <source>The plot file &quot;%1&quot; is too large to be opened with the memory available.</source>
        <translation>图表文件“%1”太大，可用内存不足以打开它。</translation>
    </message>
    <message>
        <source>Cannot open the plot file &quot;%1&quot;: %2</source>
        <translation>无法打开图表文件“%1”：%2</translation>
    </message>
    <message>
        <source>The plot file &quot;%1&quot; cannot be opened: its points do not fit in the memory set aside for the plot, and the plot history file cannot take them: %2</source>
        <translation>无法打开图表文件“%1”：其数据点超出为图表预留的内存，而图表历史文件也无法容纳它们：%2</translation>
    </message>
</context>
<context>
    <name>vd::PltFile</name>
    <message>
        <source>Cannot save the plot file &quot;%1&quot;: %2</source>
        <translation>无法保存图表文件“%1”：%2</translation>
    </message>
    <message>
        <source>Cannot save the plot file &quot;%1&quot;: the plot history could not be read back.</source>
        <translation>无法保存图表文件“%1”：无法读回图表历史。</translation>
    </message>
    <message>
        <source>Saving the plot file &quot;%1&quot; was cancelled.</source>
        <translation>图表文件“%1”的保存已取消。</translation>
    </message>
    <message>
        <source>Cannot open the plot file &quot;%1&quot;: %2</source>
        <translation>无法打开图表文件“%1”：%2</translation>
    </message>
    <message>
        <source>Cannot read the plot file &quot;%1&quot;: %2</source>
        <translation>无法读取图表文件“%1”：%2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is empty; it is not a plot file.</source>
        <translation>文件“%1”是空的，不是图表文件。</translation>
    </message>
    <message>
        <source>Line %1 of the plot file &quot;%2&quot; is not valid: %3</source>
        <translation>图表文件“%2”的第 %1 行无效：%3</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a plot file (line 1).</source>
        <translation>文件“%1”不是图表文件（第 1 行）。</translation>
    </message>
    <message>
        <source>The plot file &quot;%1&quot; has a version this program cannot read (line 1).</source>
        <translation>图表文件“%1”的版本本程序无法读取（第 1 行）。</translation>
    </message>
    <message>
        <source>Loading the plot file &quot;%1&quot; was cancelled.</source>
        <translation>图表文件“%1”的装载已取消。</translation>
    </message>
    <message>
        <source>the line is too long</source>
        <translation>该行过长</translation>
    </message>
    <message>
        <source>nothing may follow the end line</source>
        <translation>结束行之后不能再有内容</translation>
    </message>
    <message>
        <source>the end line has no valid point count</source>
        <translation>结束行没有有效的点数</translation>
    </message>
    <message>
        <source>the file should hold %1 points but holds %2</source>
        <translation>文件应有 %1 个点，实际有 %2 个</translation>
    </message>
    <message>
        <source>expected channel, time and value separated by tabs</source>
        <translation>应为以制表符分隔的通道、时间和数值</translation>
    </message>
    <message>
        <source>more than three columns</source>
        <translation>超过三列</translation>
    </message>
    <message>
        <source>the channel must be 0, 1 or 2</source>
        <translation>通道必须是 0、1 或 2</translation>
    </message>
    <message>
        <source>the time is not a number</source>
        <translation>时间不是数字</translation>
    </message>
    <message>
        <source>the value is not a number</source>
        <translation>数值不是数字</translation>
    </message>
    <message>
        <source>the time goes back</source>
        <translation>时间倒退</translation>
    </message>
    <message>
        <source>The plot file &quot;%1&quot; is incomplete: it ends after line %2 without its end line.</source>
        <translation>图表文件“%1”不完整：在第 %2 行后结束，缺少结束行。</translation>
    </message>
</context>
<context>
    <name>vd::ReadingStore</name>
    <message>
        <source>The plot history file &quot;%1&quot; still cannot be written and the plot holds %2 MB more than its memory budget: the oldest readings are dropped from the plot.</source>
        <translation>图表历史文件“%1”仍然无法写入，图表已比其内存预算多占用 %2 MB：最早的读数将从图表中丢弃。</translation>
    </message>
</context>
<context>
    <name>vd::HistoryFile</name>
    <message>
        <source>Cannot create the plot history folder &quot;%1&quot;.</source>
        <translation>无法创建图表历史文件夹“%1”。</translation>
    </message>
    <message>
        <source>Cannot lock the plot history file &quot;%1&quot;.</source>
        <translation>无法锁定图表历史文件“%1”。</translation>
    </message>
    <message>
        <source>Cannot create the plot history file &quot;%1&quot;: %2</source>
        <translation>无法创建图表历史文件“%1”：%2</translation>
    </message>
    <message>
        <source>Cannot write the plot history file &quot;%1&quot;: %2. The plot keeps further readings in memory and tries again.</source>
        <translation>无法写入图表历史文件“%1”：%2。图表把之后的读数保留在内存中，并会再次尝试写入。</translation>
    </message>
</context>
</TS>
