/*
 * Runs the cusum file's save and open through the file dialogs. Both use the same .csm request and
 * pass the chosen path to CusumFile. On an AppError they show a warning and return Failed before
 * CusumState is touched, so state changes only after a whole write or read.
 */
#include "prospective/modFileSaveOpen.h"

#include "platform/Error.h"
#include "prospective/CusumFiles.h"
#include "ui/Dialogs.h"

namespace modFileSaveOpen {

namespace {

FileDialogRequest csmRequest() {
    FileDialogRequest r;
    r.filter = "cusum files (*.csm)|*.csm";
    r.defaultExt = "csm";
    // With extensionRequired set, typing a name without an extension still saves a .csm file.
    r.extensionRequired = true;  // a save writes a .csm whatever name is typed
    return r;
}

}  // namespace

Outcome SaveCusumFile(AppContext& ctx) {
    const FileDialogResult chosen = dialogs().saveFile(csmRequest());
    if (chosen.cancelled()) return Outcome::Cancelled;
    CusumState& c = ctx.state.cusum;
    const std::string& path = chosen.fileName;  // with its ".csm"
    try {
        // Rows follow the area's regionCount and columns the state's periodCount. csmPath is
        // updated only after Write returns, so a failed save keeps the earlier path.
        CusumFile::Write(path, c.csmCusum, ctx.state.area.regionCount, static_cast<std::int32_t>(c.periodCount));
    } catch (const AppError& e) {
        dialogs().warning("The cusum file could not be saved to \"" + path + "\": " + e.description());
        return Outcome::Failed;
    }
    c.csmPath = path;
    return Outcome::Done;
}

Outcome OpenCusumFile(AppContext& ctx) {
    const FileDialogResult chosen = dialogs().openFile(csmRequest());
    if (chosen.cancelled()) return Outcome::Cancelled;
    CusumFile::Loaded loaded;
    try {
        loaded = CusumFile::Read(chosen.fileName, ctx.state.area.regionCount);
    } catch (const AppError& e) {
        dialogs().warning("The cusum file was not loaded: " + e.description());
        return Outcome::Failed;
    }
    CusumState& c = ctx.state.cusum;
    // These fields are set only after Read has returned whole. The area's generation at load time
    // is stored next to the matrix it was read against.
    c.previousCusum = std::move(loaded.cusum);
    c.previousPeriodCount = loaded.periodCount;
    c.previousCusumGeneration = ctx.state.area.generation;
    c.csmHeader = std::move(loaded.header);
    c.previousCusumPath = chosen.fileName;
    c.csmPath = chosen.fileName;
    return Outcome::Done;
}

}  // namespace modFileSaveOpen
