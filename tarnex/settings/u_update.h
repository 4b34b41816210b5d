#pragma once
// The software update: signature check of a chosen update file against the public key
// installed with the program, a private copy that is then the one run or unpacked, the
// checksums of the backup archives the update wrote itself, and the update process that
// outlives the program: it waits for the program's end, stages the whole update, optionally
// backs up exactly the files it replaces, replaces them (putting every one back when a step
// fails) and logs the user off. 7-Zip ("7zz") does the archive work; a password reaches it
// only through its standard input.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ut_trx.h"

namespace u_update {

// The update program of the executable branch ends in ".run"; an archive ends in ".7z".
inline const std::string ext_program = ".RUN";
inline const std::string ext_archive = ".7Z";
// Beside the program: the public key of the update signatures and the update process's log.
inline const std::string key_name = "update_key.pem";
inline const std::string log_name = "update.log";
inline const std::string updater_name = "tarnexupd";
inline const std::string sevenzip = "7zz";
// In the records folder: the checksums of the backups the update wrote, and the reason of an
// update that was not applied, until the program has shown it.
inline const std::string backups_name = "update_backups.sha256";
inline const std::string failed_name = "update_failed.txt";
// In the records folder: the record of the update in progress (the files it replaces, their old
// and new copies), and the lock the update process holds while it runs.
inline const std::string progress_name = "update_in_progress.txt";
inline const std::string lock_name = "update.lock";
// The program folder's data folders: an update brings nothing into them.
inline const std::vector<std::string> data_folders = {databasedir, Exportdir, Archivedir};

enum class Check {
    ok,
    no_key,
    bad_key,
    unsafe_key,
    key_not_file,
    no_signature,
    signature_not_file,
    bad_signature,
    unreadable
};
// Verifies file against its detached signature (file + ".sig") with the key file. A key that
// others than its owner (or root) can change is refused; so is a key or signature that is not
// a plain file (a FIFO, a device), before anything is read from it.
Check verify(const std::string& file, const std::string& keyfile);
std::string check_text(Check c);

// SHA-256 of a file in hexadecimal (empty when unreadable).
std::string sha256_file(const std::string& file);

// The records live in the user's own folder beside the secret store, which neither an update
// (it unpacks into the program folder only) nor another user can write.
std::string records_folder();
// Why others than the user (or root) could change the records (empty when they cannot).
std::string records_unsafe(const std::string& folder);
// Records a backup archive's checksum; whether it was recorded.
bool record_backup(const std::string& folder, const std::string& name, const std::string& sha256);
// Whether the archive's checksum is recorded; why receives the reason of a refused list.
bool recorded_backup(const std::string& folder, const std::string& archive, std::string& why);
// The reason of the last update that was not applied (empty: none); the record goes.
std::string take_failure(const std::string& folder);

// Copies the file (and its signature, when there is one) into a new folder only the user
// may read; the copy's path, empty on failure (why, when given, receives the reason). folder
// receives the new folder.
std::string private_copy(const std::string& file, std::string& folder, Check* why = nullptr);

// Why this user cannot write the program folder (empty when it can): the update replaces its
// files and writes its log there.
std::string unwritable(const std::string& program);

// The backup archive to write into folder: "Backup_Tarnex_" + version + ".7z", or, when that
// exists, the first of "Backup_Tarnex_" + version + "_2.7z", "_3", ... that does not.
std::string backup_name(const std::string& folder, const std::string& version);

// What the update process does.
struct Plan {
    int wait_pid = 0;       // the program, whose end the update waits for
    std::string archive;    // the private, checked copy of the update archive
    std::string program;    // the program folder, with a trailing separator
    std::string backup;     // the backup archive to write; empty for none
    std::string records;    // the records folder (empty: records_folder())
    bool password = false;  // a password follows on standard input
};
std::vector<std::string> arguments(const Plan& plan);
bool parse(const std::vector<std::string>& args, Plan& plan);

// What an archive holds, from its listing.
struct Contents {
    bool error = false;              // it cannot be listed
    std::vector<std::string> files;  // the files that are unpacked ("7z.*" left out)
    std::vector<std::string>
        escaping;  // entries that would land outside the target (absolute, "..", links)
    std::vector<std::string> data;  // files in the data folders (data_folders)
    uint64_t size = 0;              // bytes of the files unpacked
};
Contents inspect(const std::string& archive, const std::string& password,
                 const std::string& logfile);
// Why the archive is not applied (empty when it may be): unreadable, escaping entries, files in
// the data folders, no files,
// or more unpacked bytes than the staging and program folders' discs can take.
std::string refusal(const Contents& c, const std::string& archive, const std::string& staging,
                    const std::string& program);

// What an update came to: apply's result and the exit code of tarnexupd.
enum class Outcome : int {
    Done = 0,
    ProgramStillRunning = 1,  // the program did not end within ten minutes
    BackupFailed = 2,
    Unreadable = 3,         // the archive cannot be listed
    Escaping = 4,           // entries that would land outside the program folder
    UnpackFailed = 5,       // 7-Zip failed, or the unpacked update cannot be read
    LinkRefused = 6,        // a link in the unpacked update
    ReplaceFailed = 7,      // a file could not be staged or replaced: every file put back
    NoFiles = 8,            // no file besides "7z.*"
    TooLarge = 9,           // more unpacked bytes than the discs can take
    LogOffRefused = 10,     // tarnexupd: the update went through, the log-off after it was refused
    DataFolders = 11,       // files of the data folders
    AnotherUpdate = 12,     // another update holds the lock
    RecordUnwritable = 13,  // the update lock or the record of the update cannot be written
    ProgramFolderUnwritable = 14,
    Usage = 64,  // tarnexupd: arguments it does not take
    // tarnexupd --repair: the records folder is refused (the same number as above, its own run)
    RecordsUnusable = 1,
};

// The update steps after the program's end: check, stage, backup, replace, without "7z.*".
// Outcome::Done when everything went through, else what stopped it; every step and a
// failure's reason go to the log, and a failure's reason also to the records folder for the
// program's next start.
int apply(const Plan& plan, const std::string& password,
          const std::function<void(const std::string&)>& log);

// An update that was cut off (killed, crashed, power lost) while its record was kept is
// finished when every new file is whole, else rolled back; the text for the user (empty when
// there was none, or its update process still runs); what was done goes to the update log of the
// program folder. The program does this at its start, the update process before an update of
// its own, and "tarnexupd --repair" (which loads none of the program's libraries) for a program
// that cannot start.
std::string repair(const std::string& records);
// Appends a line with the date and time to the program folder's update log.
void log_line(const std::string& program, const std::string& line);
// Removes the update's private folder (a "tarnex_update_" folder of the temporary folder only).
void remove_private(const std::string& folder);

// Runs 7-Zip with the arguments, the input on its standard input and its output appended to
// the log file; its exit code, -1 when it could not start. folder: its working folder.
int run7z(const std::vector<std::string>& args, const std::string& input,
          const std::string& logfile, const std::string& folder = {});
// Starts the update process in a session of its own with the password on its standard input;
// its process id, or -1 (errno in error).
int start(const std::string& updater, const std::vector<std::string>& args,
          const std::string& input, int& error);

}  // namespace u_update
