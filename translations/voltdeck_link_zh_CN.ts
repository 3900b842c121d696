<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::LinkEngine</name>
    <message>
        <source>No serial port is configured.</source>
        <translation>未设置串口。</translation>
    </message>
    <message>
        <source>The serial port %1 does not exist.</source>
        <translation>串口 %1 不存在。</translation>
    </message>
    <message>
        <source>The serial port %1 is in use by another program or access to it is denied.</source>
        <translation>串口 %1 正被其他程序使用，或没有访问权限。</translation>
    </message>
    <message>
        <source>The serial port %1 does not accept the settings (%2 baud).</source>
        <translation>串口 %1 不支持当前设置（波特率 %2）。</translation>
    </message>
    <message>
        <source>The serial port %1 cannot be opened: %2</source>
        <translation>无法打开串口 %1：%2</translation>
    </message>
    <message>
        <source>The instrument at %1 refused the connection (nothing listens on that port).</source>
        <translation>%1 处的仪器拒绝了连接（该端口无人监听）。</translation>
    </message>
    <message>
        <source>The host of %1 is not known.</source>
        <translation>找不到 %1 的主机。</translation>
    </message>
    <message>
        <source>The name of %1 could not be looked up within %2 s.</source>
        <translation>%2 秒内未能解析 %1 的主机名。</translation>
    </message>
    <message>
        <source>The name of %1 could not be looked up: %2</source>
        <translation>无法解析 %1 的主机名：%2</translation>
    </message>
    <message>
        <source>The serial port %1 went away.</source>
        <translation>串口 %1 已消失。</translation>
    </message>
    <message>
        <source>The instrument at %1 closed the connection before answering: another program holds the instrument&apos;s connection (it serves one program at a time).</source>
        <translation>%1 处的仪器在应答前关闭了连接：另一个程序占用着该仪器的连接（仪器一次只服务一个程序）。</translation>
    </message>
    <message>
        <source>The connection to %1 was lost: %2</source>
        <translation>与 %1 的连接已断开：%2</translation>
    </message>
    <message>
        <source>The instrument at %1 did not accept a connection within %2 s.</source>
        <translation>%1 处的仪器在 %2 秒内未接受连接。</translation>
    </message>
    <message>
        <source>The connection to %1 failed: %2</source>
        <translation>连接 %1 失败：%2</translation>
    </message>
</context>
<context>
    <name>vd::InstrumentLink</name>
    <message>
        <source>The instrument at %1 did not answer within %2 s: check that it is switched on and that nothing else holds its connection (it serves one program at a time).</source>
        <translation>%1 处的仪器在 %2 秒内没有应答：请检查仪器是否已开机，以及是否有其他程序占用其连接（仪器同一时间只为一个程序服务）。</translation>
    </message>
    <message>
        <source>The instrument on %1 did not answer within %2 s: check that it is switched on and connected, and that its baud rate and parity are those of the settings.</source>
        <translation>%1 上的仪器在 %2 秒内没有应答：请检查仪器是否已开机并已连接，以及其波特率和校验位是否与设置一致。</translation>
    </message>
</context>
<context>
    <name>vd::PortAddress</name>
    <message>
        <source>The network address %1 has an unclosed &quot;[&quot;.</source>
        <translation>网络地址 %1 中的“[”没有闭合。</translation>
    </message>
    <message>
        <source>The network address %1 is not of the form tcp://HOST:PORT.</source>
        <translation>网络地址 %1 不符合 tcp://主机:端口 的格式。</translation>
    </message>
    <message>
        <source>The network address %1: only IPv6 addresses go in brackets.</source>
        <translation>网络地址 %1：只有 IPv6 地址才写在方括号内。</translation>
    </message>
    <message>
        <source>The network address %1: an IPv6 address must be written in brackets, e.g. tcp://[::1]:5025.</source>
        <translation>网络地址 %1：IPv6 地址必须写在方括号内，例如 tcp://[::1]:5025。</translation>
    </message>
    <message>
        <source>The network address %1 names no host.</source>
        <translation>网络地址 %1 没有指定主机。</translation>
    </message>
    <message>
        <source>The network address %1 has no valid port number (1 to 65535).</source>
        <translation>网络地址 %1 没有有效的端口号（1 到 65535）。</translation>
    </message>
</context>
<context>
    <name>vd::InstrumentClaim</name>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1（进程 %2）</translation>
    </message>
    <message>
        <source>%1 instance %2 (process %3)</source>
        <translation>%1 实例 %2（进程 %3）</translation>
    </message>
    <message>
        <source>The instrument %1 is in use by %2. It is connected as soon as that program lets it go.</source>
        <translation>仪器 %1 正被 %2 使用。该程序释放后将立即连接。</translation>
    </message>
</context>
<context>
    <name>vd::ConsoleSession</name>
    <message>
        <source>Not sent: the instrument is not connected.</source>
        <translation>未发送：仪器未连接。</translation>
    </message>
    <message>
        <source>No reply within %1 s.</source>
        <translation>%1 秒内没有回复。</translation>
    </message>
    <message>
        <source>Not sent: the line holds characters an instrument does not take.</source>
        <translation>未发送：该行含有仪器无法接受的字符。</translation>
    </message>
</context>
</TS>
