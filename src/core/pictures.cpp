/*
 * Supplies the file names of the interface pictures, from a fixed table or built from a number,
 * and turns a name into a path by trying two folders in order; no image is loaded here.
 */
#include "core/pictures.h"

#include "core/core_state.h"

#include <system_error>

namespace zv {

const std::vector<PictureFile>& FixedPictureFiles() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Each row holds a member pointer, not a picture, so one table can fill any PictureStore.
    static const std::vector<PictureFile> files = {
        {&PictureStore::PicBottomBar, "bottombar.png"},
        {&PictureStore::PicLog, "logo.png"},
        {&PictureStore::PicMbkv, "mbkv.png"},
        {&PictureStore::PicMbkh, "mbkh.png"},
        {&PictureStore::PicSlider1, "slider1.png"},
        {&PictureStore::PicSlider2, "slider2.png"},
        {&PictureStore::PicSecondTrackOn, "secondtrack_on.png"},
        {&PictureStore::PicSecondTrackOff, "secondtrack_off.png"},
        {&PictureStore::PicSmallLogo, "SmallLogo.png"},
        {&PictureStore::PicMaximized, "maximized.png"},
        {&PictureStore::PicWindowed, "windowed.png"},
        {&PictureStore::PicKar, "kar.png"},
        {&PictureStore::PicNoKar, "Nokar.png"},
        {&PictureStore::PicYtb, "ytb.png"},
        {&PictureStore::PicNotify2, "notify2.png"},
        {&PictureStore::PicNotify3, "notify3.png"},
        {&PictureStore::PicNotify4, "notify4.png"},
        {&PictureStore::PicShpent1, "shpent_1.png"},
        {&PictureStore::PicShpent2, "shpent_2.png"},
    };
    return files;
}

std::string NotePictureFile(int pitch) { return "note" + std::to_string(pitch) + ".png"; }

std::string ThemeBackgroundFile(int theme) {
    // With 22 themes, -1 and 22 both become 21 and give "wfs21.png".
    if (theme < 0 || theme >= kThemeCount) theme = kThemeCount - 1;
    return "wfs" + std::to_string(theme) + ".png";
}

std::filesystem::path FindPictureFile(const Paths& paths, const std::string& fileName) {
    std::error_code ec;
    std::vector<std::filesystem::path> folders;
    // An unset folder is left out, because joining onto an empty path would give a relative one,
    // searched under the current directory.
    if (!paths.ProgramFolder.empty()) folders.push_back(paths.ProgramFolder / "res" / "pictures");
    if (!paths.ResFolder.empty()) folders.push_back(paths.ResFolder / "pictures");
    for (const auto& folder : folders) {
        auto p = folder / fileName;
        // With ec, a file system error counts as not found instead of throwing, and the next
        // folder is tried.
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace zv
