// The system's keyring (the Secret Service on a Linux desktop, the Credential Manager on
// Windows), where the KIVO SSH password is kept by the program's name and the user name.
// Where the program is built without the keyring library, or no keyring answers, every call
// says so and the caller keeps the password as before.
#pragma once

#include <QString>
#include <optional>

// The password kept for the user (empty when none is kept); nothing when no keyring answers.
std::optional<QString> ReadKeyringPassword(const QString& user);
// Keeps the password for the user, or removes the entry for an empty one; false when no
// keyring took it.
bool WriteKeyringPassword(const QString& user, const QString& password);
