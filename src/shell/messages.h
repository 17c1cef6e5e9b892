/*
 * Holds the fixed texts of the numbered start-up and administration messages, and of the
 * unnumbered login and password messages, as compile-time constants. Each numbered text begins
 * with its code in square brackets, so the code stays visible wherever the text is shown. Only
 * k1000, k1001, k1007, k1011 and kScriptNotFound carry a "%1" to fill in; the others are complete
 * as they stand.
 */
#pragma once

namespace quenda::msg {

// The numbered administrative and start-up messages. "%1" stands for the folder or the error
// text the message names.
inline constexpr const char *k1000 =
    "[1000] Unable to create semaphore file at [%1]. Check data older read/write permissions.";
// "%1" is the server location that could not be reached.
inline constexpr const char *k1001 =
    "[1001] Unable to connect to server at [%1]. See your system administrator.";
inline constexpr const char *k1003 =
    "[1003] Database structure needs to be updated. See your system administrator.";
inline constexpr const char *k1004 =
    "[1004] Unable to read database revision number. See your system administrator.";
inline constexpr const char *k1005 =
    "[1005] Database needs to be updated. See your system administrator.";
inline constexpr const char *k1006 =
    "[1006] Unable to create temporary data folder. See your system administrator.";
inline constexpr const char *k1007 = "[1007] Unable to open data file [%1]: See your system administrator.";
inline constexpr const char *k1008 = "[1008] Server data maintenence is in progress. Try later.";
inline constexpr const char *k1009 = "[1009] Unable to open permissions file. See your system administrator.";
// Shares the number 1009 with the entry above, but for a permissions file that is empty rather
// than one that could not be opened.
inline constexpr const char *k1009E = "[1009E] The permissions file is empty. See your system administrator.";
// Sends the user to the update command of the File menu by its text, so the wording names that
// command directly.
inline constexpr const char *k1010 =
    "[1010] This workstation is running an outdated version of Quenda 10. Select \"Update Quenda 10...\" "
    "from the File menu to install the latest update.";
// "%1" names the folder that is missing from the installation.
inline constexpr const char *k1011 = "[1011] Installation Error -- No %1 folder. See your system administrator.";
inline constexpr const char *k2002 =
    "[2002] You have not been granted permission to perform the requested function. See your system administrator.";

// These texts carry no bracketed number.
inline constexpr const char *kSessionVerifyFailed = "Unable to verify structure of temporary session tables!";
inline constexpr const char *kUserNotFound = "Username not found. Try again.";
inline constexpr const char *kIncorrectPassword = "Incorrect password. Try again.";
inline constexpr const char *kOldPasswordWrong = "Old password does not verify.";
inline constexpr const char *kPasswordChanged = "Password successfully changed.";
inline constexpr const char *kNewPasswordMismatch = "New Password doesn't verify. Please re-enter";
inline constexpr const char *kEmptyNewPassword = "The new password cannot be empty. Please enter a new password.";
// "%1" is the name of the SQL script that was looked for.
inline constexpr const char *kScriptNotFound = "SQL script [%1] not found.";

} // namespace quenda::msg
