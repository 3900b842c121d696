<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::RunnerCommandLine</name>
    <message>
        <source>Instrument family: auto (from the identification, the default) or one of %1 (overrides the settings).</source>
        <translation>仪器系列：auto（根据识别信息，默认）或 %1 之一（覆盖设置）。</translation>
    </message>
    <message>
        <source>Channel of a multi-channel supply the run acts on (default 1).</source>
        <translation>多通道电源上本次运行所用的通道（默认 1）。</translation>
    </message>
    <message>
        <source>--family wants auto or one of %1, not &quot;%2&quot;.</source>
        <translation>--family 需要 auto 或 %1 之一，而不是“%2”。</translation>
    </message>
    <message>
        <source>--channel wants a channel number from 1 to 4, not &quot;%1&quot;.</source>
        <translation>--channel 需要 1 到 4 的通道号，而不是“%1”。</translation>
    </message>
    <message>
        <source>Runs as instance NAME: its settings, records and spool in the instance&apos;s folder (the window&apos;s --instance NAME), refused while another program runs that instance.</source>
        <translation>以实例 NAME 运行：使用该实例文件夹中的设置、测试记录和缓存（与窗口程序的 --instance NAME 相同）；若另一程序正在运行该实例则拒绝。</translation>
    </message>
    <message>
        <source>Run &quot;%1 --help&quot; for the options.</source>
        <translation>运行 &quot;%1 --help&quot; 查看选项。</translation>
    </message>
    <message>
        <source>Runs auto-test schemes (.Gng files) on the power supply without a window, and records them as the AutoTest page does.

  %1 [options] SCHEME.Gng
  %1 [options] --identify
  %1 [options] --sweep BEGIN END STEP DELAY
  %1 [--settings FILE] [--server-user USER] --server-setup

Exit codes: 0 every step passed, 1 a step failed, 2 could not run (port, silent instrument, scheme, record file), 130 interrupted (nothing of the run under way is recorded).

With a record server in the settings every run goes into the local spool first and is delivered from there; the summary says whether it arrived (&quot;uploaded&quot;), and a run still waiting is named on standard error. A scheme run into an output that is off reads 0 V: use --output on.</source>
        <translation>无窗口运行自动测试方案（.Gng 文件），并像自动测试页面一样保存记录。

  %1 [选项] SCHEME.Gng
  %1 [选项] --identify
  %1 [选项] --sweep BEGIN END STEP DELAY
  %1 [--settings FILE] [--server-user USER] --server-setup

退出码：0 所有步骤通过，1 有步骤未通过，2 无法运行（串口、仪器无应答、方案、记录文件），130 被中断（正在进行的测试不保存记录）。

设置中指定了记录服务器时，每次测试先写入本地缓存，再从缓存上传；摘要说明是否已上传（&quot;uploaded&quot;），仍在等待的测试会在标准错误中指出。输出关闭时运行方案读数为 0 V：请使用 --output on。</translation>
    </message>
    <message>
        <source>Shows this help.</source>
        <translation>显示本帮助。</translation>
    </message>
    <message>
        <source>Shows the version.</source>
        <translation>显示版本。</translation>
    </message>
    <message>
        <source>Settings file to use instead of the program&apos;s own syscfg.ini.</source>
        <translation>使用此设置文件代替程序自己的 syscfg.ini。</translation>
    </message>
    <message>
        <source>Serial port, or tcp://HOST:PORT for an instrument on the network (overrides the settings).</source>
        <translation>串口，或网络仪器的 tcp://主机:端口（覆盖设置）。</translation>
    </message>
    <message>
        <source>Baud rate (overrides the settings).</source>
        <translation>波特率（覆盖设置）。</translation>
    </message>
    <message>
        <source>Parity: none, odd or even (overrides the settings).</source>
        <translation>校验位：none（无）、odd（奇）或 even（偶）（覆盖设置）。</translation>
    </message>
    <message>
        <source>Record database name instead of the scheme&apos;s: DB/NAME.mdb.</source>
        <translation>记录数据库名称，代替方案中的名称：DB/NAME.mdb。</translation>
    </message>
    <message>
        <source>Test station name for records kept on the record server (default: the settings&apos; station, else the host name).</source>
        <translation>保存到记录服务器时使用的测试工位名（默认：设置中的工位，否则为主机名）。</translation>
    </message>
    <message>
        <source>Runs the scheme N times, each run recorded; stops at the first run that could not be recorded.</source>
        <translation>运行方案 N 次，每次运行都保存记录；遇到第一次无法保存记录的运行即停止。</translation>
    </message>
    <message>
        <source>One JSON object per line on standard output.</source>
        <translation>在标准输出上每行输出一个 JSON 对象。</translation>
    </message>
    <message>
        <source>Prints the instrument&apos;s identification, model, timing profile and maxima.</source>
        <translation>显示仪器的识别信息、型号、时序类型和最大值。</translation>
    </message>
    <message>
        <source>Runs a voltage sweep: BEGIN, END and STEP in volts, DELAY in seconds.</source>
        <translation>运行电压扫描：BEGIN、END 和 STEP 单位为伏，DELAY 单位为秒。</translation>
    </message>
    <message>
        <source>The auto-test scheme to run.</source>
        <translation>要运行的自动测试方案。</translation>
    </message>
    <message>
        <source>--port wants the path of a serial port.</source>
        <translation>--port 需要串口的路径。</translation>
    </message>
    <message>
        <source>--baud wants a baud rate such as 9600, not &quot;%1&quot;.</source>
        <translation>--baud 需要波特率（例如 9600），而不是“%1”。</translation>
    </message>
    <message>
        <source>--parity wants none, odd or even, not &quot;%1&quot;.</source>
        <translation>--parity 需要 none、odd 或 even，而不是“%1”。</translation>
    </message>
    <message>
        <source>The database name &quot;%1&quot; cannot be used: it must not hold path separators, &quot;..&quot; or control characters.</source>
        <translation>数据库名称“%1”不能使用：其中不能含有路径分隔符、“..”或控制字符。</translation>
    </message>
    <message>
        <source>--repeat wants a number of runs from 1 to %1, not &quot;%2&quot;.</source>
        <translation>--repeat 需要 1 到 %1 之间的运行次数，而不是“%2”。</translation>
    </message>
    <message>
        <source>--identify and --sweep cannot be used together.</source>
        <translation>--identify 和 --sweep 不能同时使用。</translation>
    </message>
    <message>
        <source>--%1 applies to a scheme run only.</source>
        <translation>--%1 只适用于运行方案。</translation>
    </message>
    <message>
        <source>--identify takes no scheme.</source>
        <translation>--identify 不需要方案。</translation>
    </message>
    <message>
        <source>--sweep wants four numbers: BEGIN END STEP (volts) and DELAY (seconds).</source>
        <translation>--sweep 需要四个数：BEGIN END STEP（伏）和 DELAY（秒）。</translation>
    </message>
    <message>
        <source>No scheme given: name one .Gng file.</source>
        <translation>没有给出方案：请指定一个 .Gng 文件。</translation>
    </message>
    <message>
        <source>One scheme at a time: %1 were given.</source>
        <translation>一次只能运行一个方案：给出了 %1 个。</translation>
    </message>
    <message>
        <source>Makes or upgrades the tables on the settings' record server (an account allowed to create tables is needed; stations only record) and prints the schema version.</source>
        <translation>在设置中的记录服务器上建立或升级数据表（需要有建表权限的账户；各工位只记录），并打印数据表版本。</translation>
    </message>
    <message>
        <source>With --server-setup: the account to set up with instead of the settings' user.</source>
        <translation>与 --server-setup 一起使用：用此账户代替设置中的用户进行设置。</translation>
    </message>
    <message>
        <source>--server-user applies to --server-setup only.</source>
        <translation>--server-user 只能与 --server-setup 一起使用。</translation>
    </message>
    <message>
        <source>--server-setup cannot be used with --%1.</source>
        <translation>--server-setup 不能与 --%1 一起使用。</translation>
    </message>
    <message>
        <source>--server-setup takes no scheme.</source>
        <translation>--server-setup 不接受方案文件。</translation>
    </message>
    <message>
        <source>Seconds a run waits for the record server to have it before its summary says it waits in the spool (default 5, 0: no wait). The exit code stays the verdict's. Once a wait has run out, further runs of --repeat are not held up, except the last.</source>
        <translation>每次测试等待记录服务器接收的秒数，超时后摘要说明它在缓存中等待（默认 5，0：不等待）。退出码仍为测试结论。一旦等待超时，--repeat 的后续测试（最后一次除外）不再等待。</translation>
    </message>
    <message>
        <source>Switches the instrument's output on or off before the scheme.</source>
        <translation>运行方案前打开或关闭仪器输出。</translation>
    </message>
    <message>
        <source>After the scheme: off switches the output off, keep leaves it (default).</source>
        <translation>方案结束后：off 关闭输出，keep 保持不变（默认）。</translation>
    </message>
    <message>
        <source>--wait-upload wants seconds from 0 to 3600, not &quot;%1&quot;.</source>
        <translation>--wait-upload 需要 0 到 3600 之间的秒数，而不是 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>--output wants on or off, not &quot;%1&quot;.</source>
        <translation>--output 需要 on 或 off，而不是 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>--output-after wants off or keep, not &quot;%1&quot;.</source>
        <translation>--output-after 需要 off 或 keep，而不是 &quot;%1&quot;。</translation>
    </message>
</context>
<context>
    <name>vd::RunnerMain</name>
    <message>
        <source>The settings file %1 does not exist or cannot be read.</source>
        <translation>设置文件 %1 不存在或无法读取。</translation>
    </message>
    <message>
        <source>The scheme&apos;s database name &quot;%1&quot; cannot be used: choose another one with --db.</source>
        <translation>方案的数据库名称“%1”不能使用：请用 --db 指定其他名称。</translation>
    </message>
    <message>
        <source>The settings name no record server: set host, database and user in section [RecordServer] (System Config, Record Server...).</source>
        <translation>设置中没有记录服务器：请在 [RecordServer] 部分设置主机、数据库和用户（系统配置，记录服务器...）。</translation>
    </message>
</context>
<context>
    <name>vd::RunnerOutput</name>
    <message>
        <source>no reading</source>
        <translation>无读数</translation>
    </message>
    <message>
        <source>Step %1: set %2 V, %3 A; %4 = %5, limits %6 and %7: %8</source>
        <translation>步骤 %1：设置 %2 V，%3 A；%4 = %5，限值 %6 和 %7：%8</translation>
    </message>
    <message>
        <source>Run %1 of %2, </source>
        <translation>第 %1/%2 次运行，</translation>
    </message>
    <message>
        <source>%1 steps: %2 passed, %3 failed.</source>
        <translation>%1 个步骤：%2 个通过，%3 个未通过。</translation>
    </message>
    <message>
        <source>Stopped before the end.</source>
        <translation>在结束前停止。</translation>
    </message>
    <message>
        <source>Nothing was recorded.</source>
        <translation>没有保存记录。</translation>
    </message>
    <message>
        <source>Recorded in %1.</source>
        <translation>记录保存在 %1。</translation>
    </message>
    <message>
        <source>Port: %1</source>
        <translation>串口：%1</translation>
    </message>
    <message>
        <source>Identification: %1</source>
        <translation>识别信息：%1</translation>
    </message>
    <message>
        <source>Model: %1</source>
        <translation>型号：%1</translation>
    </message>
    <message>
        <source>Timing profile: %1</source>
        <translation>时序类型：%1</translation>
    </message>
    <message>
        <source>fast</source>
        <translation>快速</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Voltage maximum: %1 V</source>
        <translation>电压最大值：%1 V</translation>
    </message>
    <message>
        <source>Current maximum: %1 A</source>
        <translation>电流最大值：%1 A</translation>
    </message>
    <message>
        <source>Sweep step %1 of %2: %3 V</source>
        <translation>扫描步骤 %1/%2：%3 V</translation>
    </message>
    <message>
        <source>Sweep finished: %1 set-points sent.</source>
        <translation>扫描完成：已发送 %1 个设定值。</translation>
    </message>
    <message>
        <source>Sweep stopped after %1 of %2 set-points.</source>
        <translation>扫描在发送 %2 个设定值中的 %1 个后停止。</translation>
    </message>
    <message>
        <source>Delivered to the record server as %1.</source>
        <translation>已上传到记录服务器：%1。</translation>
    </message>
    <message>
        <source>Waiting for the record server in the spool %1.</source>
        <translation>在缓存 %1 中等待上传到记录服务器。</translation>
    </message>
    <message>
        <source>The output was off during the run.</source>
        <translation>测试期间输出处于关闭状态。</translation>
    </message>
</context>
<context>
    <name>vd::RunnerSession</name>
    <message>
        <source>Interrupted while connecting: nothing was set or recorded.</source>
        <translation>在连接时被中断：没有设置任何值，也没有保存记录。</translation>
    </message>
    <message>
        <source>Interrupted: the run under way was stopped and not recorded; the instrument keeps its last set-points.</source>
        <translation>已中断：正在进行的测试已停止且未保存记录；仪器保持最后的设定值。</translation>
    </message>
    <message>
        <source>Interrupted: the sweep was stopped; the instrument keeps its last set-point.</source>
        <translation>已中断：扫描已停止；仪器保持最后的设定值。</translation>
    </message>
    <message>
        <source>The link to the instrument was lost: the sweep was stopped.</source>
        <translation>与仪器的连接已断开：扫描已停止。</translation>
    </message>
    <message>
        <source>The instrument's output was off during the run: every reading is 0 V and steps that expect a voltage fail. Switch it on with --output on.</source>
        <translation>测试期间仪器输出处于关闭状态：所有读数为 0 V，需要电压的步骤都会失败。请用 --output on 打开输出。</translation>
    </message>
    <message>
        <source>not delivered yet</source>
        <translation>尚未上传</translation>
    </message>
    <message>
        <source>The run waits in the spool %1: the record server does not have it (%2). The next start of this program or of the window sends it.</source>
        <translation>本次测试在缓存 %1 中等待：记录服务器尚未收到（%2）。本程序或窗口程序下次启动时会上传。</translation>
    </message>
    <message>
        <source>The local record spool was damaged: it was moved to %1, where its runs are kept for recovery, and a new spool was started.</source>
        <translation>本地记录缓存已损坏：已移至 %1，其中的测试记录保留以便恢复，并已启用新的缓存。</translation>
    </message>
</context>
</TS>
