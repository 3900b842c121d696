<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::RecordServer</name>
    <message>
        <source>The program cannot talk to PostgreSQL servers here: its database driver is missing.</source>
        <translation>本程序在此无法连接 PostgreSQL 服务器：缺少数据库驱动。</translation>
    </message>
    <message>
        <source>The record server %1 refused user %2: %3</source>
        <translation>记录服务器 %1 拒绝了用户 %2：%3</translation>
    </message>
    <message>
        <source>The record server %1 has no such database: %2</source>
        <translation>记录服务器 %1 上没有该数据库：%2</translation>
    </message>
    <message>
        <source>The record server %1 cannot be reached: %2</source>
        <translation>无法连接记录服务器 %1：%2</translation>
    </message>
    <message>
        <source>The record server %1 could not be used: %2</source>
        <translation>记录服务器 %1 无法使用：%2</translation>
    </message>
    <message>
        <source>The record server's tables could not be prepared: %1</source>
        <translation>无法准备记录服务器的数据表：%1</translation>
    </message>
    <message>
        <source>The record server did not keep the run: %1</source>
        <translation>记录服务器未能保存本次测试：%1</translation>
    </message>
    <message>
        <source>The local record spool could not be used: %1</source>
        <translation>无法使用本地记录缓存：%1</translation>
    </message>
    <message>
        <source>Connected to %1, schema version %2; records will be kept as station %3.</source>
        <translation>已连接 %1，数据表版本 %2；记录将以工位 %3 保存。</translation>
    </message>
    <message>
        <source>The record server could not answer: %1</source>
        <translation>记录服务器无法应答：%1</translation>
    </message>
    <message>
        <source>server unreachable</source>
        <translation>服务器无法连接</translation>
    </message>
    <message>
        <source>server not answering in time</source>
        <translation>服务器未及时应答</translation>
    </message>
    <message>
        <source>login refused</source>
        <translation>登录被拒绝</translation>
    </message>
    <message>
        <source>no such database</source>
        <translation>数据库不存在</translation>
    </message>
    <message>
        <source>not permitted</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>server not set up</source>
        <translation>服务器未设置</translation>
    </message>
    <message>
        <source>server schema newer than this program</source>
        <translation>服务器数据表版本高于本程序</translation>
    </message>
    <message>
        <source>spool damaged</source>
        <translation>缓存已损坏</translation>
    </message>
    <message>
        <source>spool cannot be used</source>
        <translation>缓存无法使用</translation>
    </message>
    <message>
        <source>server failing</source>
        <translation>服务器出错</translation>
    </message>
    <message>
        <source>The record server %1 does not let user %2 in: %3</source>
        <translation>记录服务器 %1 不允许用户 %2 登录：%3</translation>
    </message>
    <message>
        <source>The record server is not set up (schema %1, this program needs %2): run voltdeck-run --server-setup.</source>
        <translation>记录服务器尚未设置（数据表版本 %1，本程序需要 %2）：请运行 voltdeck-run --server-setup。</translation>
    </message>
    <message>
        <source>The record server's schema was made by a newer program (schema %1, this program knows %2).</source>
        <translation>记录服务器的数据表由更新版本的程序建立（数据表版本 %1，本程序只认识 %2）。</translation>
    </message>
    <message>
        <source>The record server does not let user %1 read its schema version: %2</source>
        <translation>记录服务器不允许用户 %1 读取数据表版本：%2</translation>
    </message>
    <message>
        <source>The record server does not let user %1 record: it needs SELECT and INSERT on test_records and USAGE on test_records_id_seq.</source>
        <translation>记录服务器不允许用户 %1 保存记录：需要 test_records 的 SELECT 和 INSERT 权限以及 test_records_id_seq 的 USAGE 权限。</translation>
    </message>
    <message>
        <source>%1 is damaged and could not be moved aside</source>
        <translation>%1 已损坏且无法移开</translation>
    </message>
    <message>
        <source>The record server %1 is set up: schema version %2.</source>
        <translation>记录服务器 %1 已设置：数据表版本 %2。</translation>
    </message>
    <message>
        <source>The record server %1 is set up: schema version %2 (was %3).</source>
        <translation>记录服务器 %1 已设置：数据表版本 %2（原为 %3）。</translation>
    </message>
    <message>
        <source>Older records held %1 texts that were not numbers; they are kept empty (NULL).</source>
        <translation>旧记录中有 %1 个文本不是数字，已保存为空（NULL）。</translation>
    </message>
    <message>
        <source>The local record spool was damaged: it was moved to %1, where its runs are kept for recovery, and a new spool was started.</source>
        <translation>本地记录缓存已损坏：已移至 %1，其中的测试记录保留以便恢复，并已启用新的缓存。</translation>
    </message>
    <message>
        <source>Test records cannot be delivered to the record server (%1); they wait in the local spool and are sent when it can take them.
%2</source>
        <translation>测试记录无法上传到记录服务器（%1）；它们保存在本地缓存中，待服务器可接收时再上传。
%2</translation>
    </message>
    <message>
        <source>Records arrived in %1 within the last minute (stations: %2): it was not deleted.</source>
        <translation>%1 在最近一分钟内收到了记录（工位：%2）：未删除。</translation>
    </message>
    <message>
        <source>The record server does not permit this station's account to do that (deleting needs the DELETE right on test_records): %1</source>
        <translation>记录服务器不允许本工位的账户执行此操作（删除需要 test_records 的 DELETE 权限）：%1</translation>
    </message>
</context>
<context>
    <name>vd::RecordServerDialog</name>
    <message>
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <source>A record server needs a host, a database and a user.</source>
        <translation>记录服务器需要主机、数据库和用户。</translation>
    </message>
    <message>
        <source>Record Server</source>
        <translation>记录服务器</translation>
    </message>
    <message>
        <source>Keep test records on a shared PostgreSQL server</source>
        <translation>将测试记录保存在共享的 PostgreSQL 服务器上</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主机</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>数据库</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>SSL mode</source>
        <translation>SSL 模式</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工位</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>测试连接</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The password comes from PGPASSWORD, ~/.pgpass or a service file, never from this program's settings.</source>
        <translation>密码来自 PGPASSWORD、~/.pgpass 或服务文件，从不保存在本程序的设置中。</translation>
    </message>
    <message>
        <source>Set up the server</source>
        <translation>设置服务器</translation>
    </message>
    <message>
        <source>Makes or upgrades the record tables. Needs an account allowed to create tables; stations record with an account that may only read and insert.</source>
        <translation>建立或升级记录数据表。需要有建表权限的账户；各工位使用只能读取和插入的账户记录。</translation>
    </message>
</context>
</TS>
