#pragma once
// The interface pictures, loaded once at start-up and shared by every window
// that paints them. The files are the project's own PNGs in res/pictures/
// (made by tools/make_pictures.py); the program folder's copy under
// res/pictures/ wins over the installed one, so a performer may restyle them.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace zv {

struct Paths;

// A loaded picture; null (or a null image) when it is absent, which every
// painter treats as "nothing to draw".
using Picture = std::shared_ptr<QImage>;

inline constexpr int kFirstNotePicture = 40;  // PicNotes(p - 40) is pitch p
inline constexpr int kNotePictureCount = 37;  // pitches 40..76
inline constexpr int kThemeCount = 22;        // theme backgrounds wfs0..wfs21

struct PictureStore {
    Picture PicBottomBar;       // bottom bar of the main window
    Picture PicLog;             // the logo
    Picture PicMbkv;            // vertical panel background (progress controls)
    Picture PicMbkh;            // horizontal panel background (level meters)
    Picture PicSlider1;         // fader thumb
    Picture PicSlider2;         // fader thumb with the focus
    Picture PicSecondTrackOn;   // second-track fader, on
    Picture PicSecondTrackOff;  // second-track fader, off
    Picture PicBanner;          // the performer's banner (BannerPicturePath), else none
    Picture PicKarBackground;   // ImageKar when it exists, else the theme's background
    Picture PicSmallLogo;       // CD+G canvas background
    Picture PicMaximized;       // window-size icon: leads to the large size
    Picture PicWindowed;        // window-size icon: leads to 1024 x 600
    Picture PicKar;             // grid cell: karaoke song
    Picture PicNoKar;           // grid cell: song without lyrics
    Picture PicYtb;             // grid cell: YouTube item
    Picture PicNotify2;         // unread badge
    Picture PicNotify3;         // read icon
    Picture PicNotify4;         // unread icon
    Picture PicShpent1;         // score sheet staff pieces
    Picture PicShpent2;
    std::array<Picture, kNotePictureCount> PicNotes;  // note heads for pitches 40..76
};

// One fixed picture: the store member it fills and its file name.
struct PictureFile {
    Picture PictureStore::*member;
    const char* file;
};

// Every picture with a fixed file (the note pictures and the backgrounds are
// named by number: NotePictureFile, ThemeBackgroundFile).
const std::vector<PictureFile>& FixedPictureFiles();
std::string NotePictureFile(int pitch);   // "note40.png" .. "note76.png"
std::string ThemeBackgroundFile(int theme);  // "wfs0.png" .. "wfs21.png"; other themes use 21

// The file to load for a picture name: the program folder's res/pictures copy
// when present, else the installed one; empty when neither exists.
std::filesystem::path FindPictureFile(const Paths& paths, const std::string& fileName);

}  // namespace zv
