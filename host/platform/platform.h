#pragma once
// Operating-system facilities behind one interface; linux_platform.cpp implements them here,
// a Windows file can sit beside it. Nothing outside host/platform and host/shell calls the OS
// for these concerns. Every function may run on any thread.
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace orvena::platform {

inline constexpr const char* kAppIdentifier = "com.quillmark.orvena-player";

// The data folder (state.json, prefs.json, window.json): roaming application data + identifier.
// Created with its parents on every call; an error when it cannot be determined or created.
Result<std::filesystem::path> data_folder();
// The local data folder (thumbs): local application data + identifier, created likewise.
Result<std::filesystem::path> local_data_folder();
// The user's Pictures and Videos folders; nullopt when they cannot be determined.
std::optional<std::filesystem::path> pictures_folder();
std::optional<std::filesystem::path> videos_folder();

// Atomically puts `tmp` in place of `target` and makes the replacement durable: flushes the
// data of `tmp`, renames it over `target`, flushes the folder. A failure before the rename
// leaves `target` as it was and `tmp` in place.
Result<void> replace_file(const std::filesystem::path& tmp, const std::filesystem::path& target);

// Renames `from` to `to` unless something already has that name: false then, and nothing moved.
// Never replaces a file.
Result<bool> rename_if_free(const std::filesystem::path& from, const std::filesystem::path& to);

// Shows `path` selected in the desktop's file manager; never through a shell.
Result<void> reveal_in_file_manager(const std::string& path);
// Opens `path` with the desktop's default application for it.
Result<void> open_with_default_app(const std::string& path);

// The final path of an existing entry (links resolved), or nullopt.
std::optional<std::string> canonical_path(const std::string& path);

// The mount root the path depends on (a removable-media mount folder, else "/"); empty for a
// relative path. A vanished file is reported only while this root is present.
std::string volume_root(const std::string& path);
// Whether the medium behind a root of volume_root is there: "/" always; a removable-media
// mount folder only while something is mounted on it (an unplugged disk may leave the empty
// folder behind).
bool volume_present(const std::string& root);

// Text of a native path; bytes that are not valid UTF-8 become U+FFFD.
std::string path_to_text(const std::filesystem::path& p);

}  // namespace orvena::platform
