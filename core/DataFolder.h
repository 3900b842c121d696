#pragma once

#include <QString>

namespace vd::DataFolder {

// Where the operator's files live (settings, records, schemes, snapshots,
// plot files): the executable's folder while it is writable, as on a bench PC
// where the program was unpacked; otherwise (an installed package) the user's
// own data folder, made on demand. Without a user data folder the
// executable's folder is still the answer, so a save there fails with a
// message instead of writing into whatever the working folder happens to be.
QString choose(const QString& exeFolder, bool exeFolderWritable, const QString& userFolder,
               bool* usingUserFolder = nullptr);

// choose() for this program's executable and this user: the folder every instance shares.
QString shared(bool* usingUserFolder = nullptr);

// Where this process keeps its files: shared(), or the current instance's folder below it.
QString standard(bool* usingUserFolder = nullptr);

} // namespace vd::DataFolder
