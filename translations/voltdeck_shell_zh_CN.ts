<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::PageSwitcher</name>
    <message>
        <source>QuickSet</source>
        <translation>快速设置</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>AutoTest</source>
        <translation>自动测试</translation>
    </message>
</context>
<context>
    <name>vd::StatusBar</name>
    <message>
        <source>Instance %1</source>
        <translation>实例 %1</translation>
    </message>
    <message>
        <source>Model: DC Power Supply</source>
        <translation>电源类型: 可编程直流电源</translation>
    </message>
    <message>
        <source>Model: </source>
        <translation>电源类型: </translation>
    </message>
    <message>
        <source>Comm Sucessful</source>
        <translation>通信正常</translation>
    </message>
    <message>
        <source>Comm Waiting...</source>
        <translation>通信等待...</translation>
    </message>
    <message>
        <source>Working Normally</source>
        <translation>系统正常</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>未连接仪器</translation>
    </message>
    <message>
        <source>Settings in %1</source>
        <translation>设置保存在 %1</translation>
    </message>
    <message>
        <source>Instrument at %1</source>
        <translation>仪器地址 %1</translation>
    </message>
    <message>
        <source>Records: %1 waiting, %2</source>
        <translation>记录：%1 次等待上传，%2</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>记录：%1</translation>
    </message>
    <message>
        <source>Records: %1 waiting</source>
        <translation>记录：%1 次等待上传</translation>
    </message>
    <message>
        <source>Records: delivered</source>
        <translation>记录：已上传</translation>
    </message>
    <message>
        <source>; damaged spool moved aside</source>
        <translation>；已移开损坏的缓存</translation>
    </message>
    <message>
        <source>The damaged spool's runs are kept in %1.</source>
        <translation>损坏缓存中的测试记录保存在 %1。</translation>
    </message>
</context>
<context>
    <name>vd::MainWindow</name>
    <message>
        <source>Console</source>
        <translation>控制台</translation>
    </message>
    <message>
        <source>Not sent: a sweep, list or auto test is running.</source>
        <translation>未发送：电压扫描、列表程序或自动测试正在运行。</translation>
    </message>
    <message>
        <source>Instance %1 starts from a copy of the main settings</source>
        <translation>实例 %1 以主设置的副本启动</translation>
    </message>
    <message>
        <source>Power Monitor Software</source>
        <translation>电源监控软件</translation>
    </message>
    <message>
        <source>System Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Save Config</source>
        <translation>保存配置</translation>
    </message>
    <message>
        <source>Open Config</source>
        <translation>打开配置</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Save System Config As</source>
        <translation>系统配置另存为</translation>
    </message>
    <message>
        <source>Open System Config File</source>
        <translation>打开配置文件</translation>
    </message>
    <message>
        <source>The help file %1 could not be opened.</source>
        <translation>无法打开帮助文件 %1。</translation>
    </message>
    <message>
        <source>Sweep stopped: the link to the instrument was lost</source>
        <translation>电压扫描已停止：与仪器的连接已断开</translation>
    </message>
</context>
<context>
    <name>vd::VoltdeckApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>vd::PortOpenHint</name>
    <message>
        <source>Choose another port in System Config: pick one from the list, or type a device path such as /dev/ttyUSB0, /dev/ttyACM0 or the link printed by the simulator (psu-sim), or the address of an instrument on the network such as tcp://192.168.1.40:5025.</source>
        <translation>请在系统配置中选择其他串口：从列表中选择，或直接输入设备路径，例如 /dev/ttyUSB0、/dev/ttyACM0 或模拟器（psu-sim）给出的链接，或输入网络仪器的地址，例如 tcp://192.168.1.40:5025。</translation>
    </message>
</context>
</TS>
