/*
 * Drives a save through a modal panel. save() keeps the data and proposed name, builds a SavePanel
 * the size of the stage and wires its two buttons to onSave and onCancel. onSave settles a name,
 * closes the panel, picks a free path in saveDirectory(), raises select and then writes, raising
 * complete only when the write succeeds. onCancel drops the data and raises cancel. mPanel acts as
 * the busy flag: save() throws while it is set, and closePanel clears it before taking the panel
 * off the stage.
 */
#include "platform/fs/FileReference.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <span>

#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/fs/SavePanel.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/Stage.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// HOME when it is set and not empty, else this user's home entry in the password database, else
// the root folder.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

// The path itself when it is free, else the first free "stem (n).extension" beside it.
std::filesystem::path freePath(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return path;
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    // Counts up from 1 until a name is free: for notes.txt, with notes.txt and notes (1).txt both
    // taken, the result is notes (2).txt.
    for (int number = 1;; ++number) {
        const std::filesystem::path numbered =
            path.parent_path() / (stem + " (" + std::to_string(number) + ")" + extension);
        if (!std::filesystem::exists(numbered, ignored)) return numbered;
    }
}

}  // namespace

FileReference::~FileReference() { closePanel(); }

void FileReference::save(std::string data, const std::string& defaultFileName) {
    // An open panel means a save is in progress; mPanel is reset only by closePanel.
    if (mPanel) {
        throw IllegalOperationError(
            "Error #2174: Only one download, upload, load or save operation can be active at a time on each "
            "FileReference.",
            BUSY_ID);
    }
    Stage* stage = Stage::current();
    if (!stage) {
        trace("[FileReference] Cannot save " + defaultFileName + ": there is no stage to show the save panel on");
        return;
    }
    mData = std::move(data);
    mProposedName = defaultFileName;
    mPanel = std::make_shared<SavePanel>(stage->stageWidth(), stage->stageHeight(), defaultFileName);
    mPanel->saveButton()->addEventListener(NativeMouseEvent::CLICK, NativeListener::member(this, &FileReference::onSave));
    mPanel->cancelButton()->addEventListener(NativeMouseEvent::CLICK,
                                             NativeListener::member(this, &FileReference::onCancel));
    stage->addChild(mPanel);
}

std::filesystem::path FileReference::saveDirectory() {
    const std::filesystem::path home = homeFolder();
    std::error_code ignored;
    return std::filesystem::is_directory(home / "Documents", ignored) ? home / "Documents" : home;
}

std::optional<std::string> FileReference::baseName(const std::string& typed) {
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole text is kept;
    // "docs/a.txt" gives "a.txt", and "docs/" gives an empty name, which is refused.
    const std::string last = typed.substr(typed.find_last_of('/') + 1);
    if (last.empty() || last == "." || last == "..") return std::nullopt;
    return last;
}

void FileReference::onSave() {
    auto chosen = baseName(mPanel->nameField()->text());
    // An unusable typed name falls back to the proposed one; when both are unusable the panel
    // stays open and nothing happens.
    if (!chosen) chosen = baseName(mProposedName);
    if (!chosen) return;
    // Closing before the select event clears mPanel, so a listener may start another save without
    // the busy error.
    closePanel();
    const std::filesystem::path path = freePath(saveDirectory() / *chosen);
    mName = path.filename().string();
    NativeEvent selected(SELECT);
    dispatchEvent(selected);
    write(path);
}

void FileReference::write(const std::filesystem::path& path) {
    // Moving the data out leaves mData empty whether or not the write succeeds.
    const std::string data = std::move(mData);
    try {
        File(path.string()).writeBytes(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    } catch (const Error& error) {
        trace("[FileReference] Cannot save " + mName + ": " + error.message());
        return;
    }
    NativeEvent completed(COMPLETE);
    dispatchEvent(completed);
}

void FileReference::onCancel() {
    closePanel();
    mData.clear();
    NativeEvent cancelled(CANCEL);
    dispatchEvent(cancelled);
}

void FileReference::closePanel() {
    // Moving out clears mPanel even when the panel has no parent, and keeps the panel alive while
    // it is removed.
    const auto panel = std::move(mPanel);
    if (panel && panel->parent()) panel->parent()->removeChild(panel.get());
}

}  // namespace platform
