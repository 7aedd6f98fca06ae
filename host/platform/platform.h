#pragma once
// Operating-system facilities behind one interface; linux_platform.cpp implements them here,
// a Windows file can sit beside it. Nothing outside host/platform and host/shell calls the OS
// for these concerns. Every function may run on any thread.
#include <filesystem>
#include <functional>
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

// Shows `path` selected in the desktop's file manager, falling back to opening its folder with
// the default application; never through a shell. Returns at once: the file manager may take
// seconds to answer, and the caller's thread is usually the window's. `done` runs once, on the
// calling thread's main context, so that thread must run its main loop.
void reveal_in_file_manager(const std::string& path, std::function<void(Result<void>)> done);
// Opens `path` with the desktop's default application for it.
Result<void> open_with_default_app(const std::string& path);

// The final path of an existing entry (links resolved), or nullopt.
std::optional<std::string> canonical_path(const std::string& path);

// Where removable media are mounted: a disk sits one level below `mnt`, or below `media` and
// `run_media` in a folder per user (`media` also one level down, as older mounters do). Tests
// point these at temporary folders.
struct MountFolders {
  std::string mnt = "/mnt";
  std::string media = "/media";
  std::string run_media = "/run/media";
  std::string user;  // empty: the user running the program
};

// The mount root the path depends on (a removable-media mount folder strictly above the path,
// else "/"); empty for a relative path. A vanished file is reported only while this root is
// present.
std::string volume_root(const std::string& path, const MountFolders& where = {});
// Whether the medium behind a root of volume_root is there: "/" always; a removable-media
// mount folder when something is mounted on it or, failing that, when it holds anything. An
// unplugged disk leaves its mount folder missing or empty, and only then are the files below
// it held back; a plain folder with content is ordinary storage.
bool volume_present(const std::string& root);

// Text of a native path; bytes that are not valid UTF-8 become U+FFFD.
std::string path_to_text(const std::filesystem::path& p);

}  // namespace orvena::platform
