<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::ReadingLogger</name>
    <message>
        <source>Readings cannot be logged: %1 cannot be written (%2). Logging tries again by itself and keeps the readings until then.</source>
        <translation>无法记录读数：%1 无法写入（%2）。程序会自动重试，在此之前读数保留在内存中。</translation>
    </message>
    <message>
        <source>Readings cannot be logged: the disk holding %1 is full. Logging tries again by itself and keeps the readings until then.</source>
        <translation>无法记录读数：%1 所在的磁盘已满。程序会自动重试，在此之前读数保留在内存中。</translation>
    </message>
    <message>
        <source>Readings cannot be logged: writing %1 failed (%2). Logging tries again by itself and keeps the readings until then.</source>
        <translation>无法记录读数：写入 %1 失败（%2）。程序会自动重试，在此之前读数保留在内存中。</translation>
    </message>
    <message>
        <source>The disk holding %1 does not keep up with the readings: the oldest waiting readings are dropped until it does.</source>
        <translation>%1 所在的磁盘跟不上读数的速度：在其跟上之前，最早等待写入的读数将被丢弃。</translation>
    </message>
    <message>
        <source>Logging readings into %1 has resumed; no reading was lost.</source>
        <translation>读数记录已恢复写入 %1，没有丢失读数。</translation>
    </message>
    <message>
        <source>Logging readings into %1 has resumed. Readings lost (the oldest waiting): %2.</source>
        <translation>读数记录已恢复写入 %1。丢失的读数（最早等待写入的）：%2 条。</translation>
    </message>
    <message>
        <source>The log file was deleted, moved or replaced while logging; the readings now go into a new file %1.</source>
        <translation>记录期间记录文件被删除、移动或替换；读数现在写入新文件 %1。</translation>
    </message>
</context>
<context>
    <name>vd::ReadingLogPanel</name>
    <message>
        <source>Log readings to CSV</source>
        <translation>读数记录到 CSV</translation>
    </message>
    <message>
        <source>Log Folder...</source>
        <translation>记录文件夹...</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>记录文件夹</translation>
    </message>
    <message>
        <source>The logging settings could not be saved: %1</source>
        <translation>无法保存读数记录设置：%1</translation>
    </message>
    <message>
        <source>The folder name is too long to be kept in the settings (at most %1 characters).</source>
        <translation>文件夹名称太长，无法保存在设置中（最多 %1 个字符）。</translation>
    </message>
</context>
</TS>
