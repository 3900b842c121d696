<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::SysConfigDialog</name>
    <message>
        <source>Instrument family</source>
        <translation>仪器系列</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>System Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Key-Arrow</source>
        <translation>方向键</translation>
    </message>
    <message>
        <source>Key-Page</source>
        <translation>翻页键</translation>
    </message>
    <message>
        <source>Mouse-Wheel</source>
        <translation>鼠标滚动</translation>
    </message>
    <message>
        <source>Max Volt.</source>
        <translation>最大电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>Max Curr.</source>
        <translation>最大电流</translation>
    </message>
    <message>
        <source>Comm Set</source>
        <translation>通信端口</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>CommPort</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>校验位</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言设置</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>自动设置</translation>
    </message>
    <message>
        <source>Manual  Set</source>
        <translation>手动设置</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>'%1' is not a valid integer value</source>
        <translation>“%1”不是有效的整数</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.</source>
        <translation>无法将设置保存到 %1。</translation>
    </message>
    <message>
        <source>Record Server...</source>
        <translation>记录服务器...</translation>
    </message>
</context>
<context>
    <name>vd::AboutDialog</name>
    <message>
        <source>About Power Software</source>
        <translation>关于电源监控软件</translation>
    </message>
    <message>
        <source>&lt;Title1&gt;Power V&lt;Version&gt;</source>
        <translation>&lt;Title1&gt;电源监控软件 V&lt;Version&gt;</translation>
    </message>
    <message>
        <source>&lt;Title2&gt;Main Function Module</source>
        <translation>&lt;Title2&gt;主要功能模块</translation>
    </message>
    <message>
        <source>&lt;Text1&gt;Sysytem Configuration</source>
        <translation>&lt;Text1&gt;系统参数设置</translation>
    </message>
    <message>
        <source>Hotkeys Setting</source>
        <translation>热键快速设置</translation>
    </message>
    <message>
        <source>Voltage Sweeping Function</source>
        <translation>电压扫描功能</translation>
    </message>
    <message>
        <source>Free Setting Function</source>
        <translation>自由设置功能</translation>
    </message>
    <message>
        <source>LIST Programming Function</source>
        <translation>LIST编程功能</translation>
    </message>
    <message>
        <source>AutoTest Function</source>
        <translation>自动测试功能</translation>
    </message>
    <message>
        <source>Graph Management Function</source>
        <translation>图表管理功能</translation>
    </message>
    <message>
        <source>Query Printing Function</source>
        <translation>查询打印功能</translation>
    </message>
    <message>
        <source>&lt;Title2&gt;User&apos;s Guide</source>
        <translation>&lt;Title2&gt;使用说明</translation>
    </message>
    <message>
        <source>&lt;Text1&gt;Please refer to the software manual.</source>
        <translation>&lt;Text1&gt;请参阅软件相关操作手册</translation>
    </message>
    <message>
        <source>Thanks for buying products!</source>
        <translation>感谢您选择本公司系列产品！</translation>
    </message>
</context>
<context>
    <name>vd::HelpLauncher</name>
    <message>
        <source>No help is installed: neither %1 nor %2 was found in %3.</source>
        <translation>没有安装帮助：在 %3 中既找不到 %1，也找不到 %2。</translation>
    </message>
    <message>
        <source>The help file %1 could not be opened: no program to show it is available.</source>
        <translation>无法打开帮助文件 %1：没有可显示它的程序。</translation>
    </message>
</context>
</TS>
