/*
 * Edits the shared song list by touch and draws it, switching between two screens: the list and a
 * picker over the music library. touchBegan remembers where a touch started and whether it grabbed
 * a row's handle; touchEnded turns it into a move, a delete, a pick or a button press. The list is
 * locked for one step at a time, so a row number can be stale when used and is checked again under
 * the lock. Picks stay apart from the list until mediaPickerDone appends them.
 */
#include "nativewrappers/iphone/PlaylistController.h"

#include <algorithm>
#include <cmath>

#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "platform/PixelBlend.h"
#include "platform/QuarterTurn.h"

namespace {

using platform::Rect;

// Canvas colours, 0xAABBGGRR.
constexpr uint32_t PLAYLIST_WHITE = 0xFFFFFFFF;
constexpr uint32_t PLAYLIST_BAR = 0xFFE6E2DE;
constexpr uint32_t PLAYLIST_BUTTON = 0xFFD07A1E;
constexpr uint32_t PLAYLIST_TEXT = 0xFF202020;
constexpr uint32_t PLAYLIST_SEPARATOR = 0xFFD0D0D0;
constexpr uint32_t PLAYLIST_DELETE = 0xFF3030E0;
constexpr uint32_t PLAYLIST_HANDLE = 0xFF909090;
constexpr uint32_t PLAYLIST_PICKED = 0xFFF5E4CF;

void fillPlaylistRect(uint32_t* canvas, Rect r, uint32_t colour, float alpha) {
    constexpr int W = platform::QuarterTurn::VIEW_WIDTH;
    constexpr int H = platform::QuarterTurn::VIEW_HEIGHT;
    int x0 = std::max(0, int(std::lround(r.x)));
    int y0 = std::max(0, int(std::lround(r.y)));
    int x1 = std::min(W, int(std::lround(r.x + r.width)));
    int y1 = std::min(H, int(std::lround(r.y + r.height)));
    float a = float(colour >> 24) / 255.0f * alpha;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t& target = canvas[y * W + x];
            target = platform::blendOver(target, colour, a);
        }
    }
}

Rect offsetBy(Rect r, Rect area) {
    return {area.x + r.x, area.y + r.y, r.width, r.height};
}

}  // namespace

PlaylistController::PlaylistController(platform::MainQueue& queue)
    : View(queue, {0, 0, float(platform::QuarterTurn::VIEW_WIDTH),
                   float(platform::QuarterTurn::VIEW_HEIGHT)}) {
    setTouchDelegate(this);
    // Only portrait (shouldAutorotateToInterfaceOrientation): a landscape
    // window shows the editor and its picker upright.
    setPortraitOnly(true);
}

PlaylistController::~PlaylistController() = default;

// Shares the list but only borrows the mutex, which must outlive its use here. With a list the
// lock must not be null, since the methods test list_ alone before locking. A null list shows no
// rows and ignores edits.
void PlaylistController::setContentArray(std::shared_ptr<std::vector<Item>> list,
                                         std::mutex* lock) {
    list_ = std::move(list);
    lock_ = lock;
}

void PlaylistController::setLibrary(std::shared_ptr<const platform::MusicLibrary> library) {
    library_ = std::move(library);
}

// Closes the picker and drops the picks and the drag, whose positions would be wrong for a new
// list or library. The rows need no reload, as drawing reads the list afresh.
void PlaylistController::reloadData() {
    pickerShown_ = false;
    picked_.clear();
    dragRow_ = -1;
}

// Takes the lock itself, and std::mutex is not recursive, so this and titleAt must not be called
// with lock_ held.
int PlaylistController::numberOfRows() const {
    if (!list_) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(*lock_);
    return int(list_->size());
}

std::string PlaylistController::titleAt(int row) const {
    if (!list_) {
        return "";
    }
    std::lock_guard<std::mutex> guard(*lock_);
    return row >= 0 && size_t(row) < list_->size() ? (*list_)[size_t(row)].title : "";
}

void PlaylistController::commitDelete(int row) {
    if (!list_) {
        return;
    }
    std::lock_guard<std::mutex> guard(*lock_);
    // Checked under the same lock as the erase, since the list may have changed after the row was
    // worked out.
    if (row >= 0 && size_t(row) < list_->size()) {
        list_->erase(list_->begin() + row);
    }
}

// The target is the row's final position, not a gap between rows. Moving 0 to 2 in A B C D first
// leaves B C D, then inserting at 2 gives B C A D.
void PlaylistController::moveRow(int from, int to) {
    if (!list_) {
        return;
    }
    std::lock_guard<std::mutex> guard(*lock_);
    int count = int(list_->size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return;
    }
    Item moved = (*list_)[size_t(from)];
    list_->erase(list_->begin() + from);
    list_->insert(list_->begin() + to, std::move(moved));
}

void PlaylistController::addButtonPressed() {
    pickerShown_ = true;
    picked_.clear();
}

// The edits are already in the shared list, so nothing is handed over here.
void PlaylistController::backButtonPressed() {
    playlistClose();
}

// Picks are kept in the order tapped, and tapping a picked song drops it: taps on 4, 1, 4, 4 leave
// 1, 4.
void PlaylistController::pickerToggle(int index) {
    if (!library_ || index < 0 || size_t(index) >= library_->items().size()) {
        return;
    }
    auto found = std::find(picked_.begin(), picked_.end(), index);
    if (found != picked_.end()) {
        picked_.erase(found);
    } else {
        picked_.push_back(index);
    }
}

// Appends the picks in tap order after the songs already listed. Duplicates are not filtered, so a
// listed song can be added again.
void PlaylistController::mediaPickerDone() {
    pickerShown_ = false;
    if (list_ && library_) {
        std::lock_guard<std::mutex> guard(*lock_);
        for (int index : picked_) {
            list_->push_back(library_->items()[size_t(index)]);
        }
    }
    picked_.clear();
}

void PlaylistController::mediaPickerDidCancel() {
    pickerShown_ = false;
    picked_.clear();
}

int PlaylistController::rowAt(float y, int rows) const {
    // Tested before the division, since the cast truncates towards zero and would turn a y just
    // above the first row into row 0.
    if (y < BAR_HEIGHT) {
        return -1;
    }
    int row = int((y - BAR_HEIGHT) / ROW_HEIGHT);
    return row < rows ? row : -1;
}

void PlaylistController::touchBegan(platform::View&, platform::Point at) {
    touchStart_ = at;
    dragRow_ = -1;
    if (!pickerShown_ && at.x >= HANDLE_LEFT) {
        // A touch in the bar gives -1 and so remains a tap.
        dragRow_ = rowAt(at.y, numberOfRows());
    }
}

// A dragged row does not follow the finger; it moves once, in touchEnded.
void PlaylistController::touchMoved(platform::View&, platform::Point) {}

void PlaylistController::touchEnded(platform::View&, platform::Point at) {
    if (dragRow_ >= 0) {
        int rows = numberOfRows();
        // A drop above the first row goes to the top and one below the last row to the bottom,
        // where rowAt would answer -1 for both.
        int to = std::clamp(int(std::floor((at.y - BAR_HEIGHT) / ROW_HEIGHT)), 0, rows - 1);
        moveRow(dragRow_, to);
        dragRow_ = -1;
        return;
    }
    // A tap acts where it began and ended.
    bool leftButton = LEFT_BUTTON.contains(at) && LEFT_BUTTON.contains(touchStart_);
    bool rightButton = RIGHT_BUTTON.contains(at) && RIGHT_BUTTON.contains(touchStart_);
    if (pickerShown_) {
        if (leftButton) {
            mediaPickerDidCancel();
        } else if (rightButton) {
            mediaPickerDone();
        } else if (library_) {
            int row = rowAt(at.y, int(library_->items().size()));
            // Start and end must lie on the same row, so a finger that slid to another song picks
            // neither.
            if (row >= 0 && row == rowAt(touchStart_.y, int(library_->items().size()))) {
                pickerToggle(row);
            }
        }
        return;
    }
    if (leftButton) {
        backButtonPressed();
    } else if (rightButton) {
        addButtonPressed();
    } else if (at.x < DELETE_RIGHT && touchStart_.x < DELETE_RIGHT) {
        int row = rowAt(at.y, numberOfRows());
        if (row >= 0 && row == rowAt(touchStart_.y, numberOfRows())) {
            commitDelete(row);
        }
    }
}

void PlaylistController::touchCancelled(platform::View&, platform::Point) {
    dragRow_ = -1;
}

void PlaylistController::draw(uint32_t* canvas, Rect area, float alpha) const {
    fillPlaylistRect(canvas, area, PLAYLIST_WHITE, alpha);
    if (pickerShown_) {
        drawPicker(canvas, area, alpha);
    } else {
        drawEditor(canvas, area, alpha);
    }
}

void PlaylistController::drawBar(uint32_t* canvas, Rect area, float alpha, const char* left,
                                 const char* title, const char* right) const {
    fillPlaylistRect(canvas, {area.x, area.y, area.width, BAR_HEIGHT}, PLAYLIST_BAR, alpha);
    fillPlaylistRect(canvas, {area.x, area.y + BAR_HEIGHT - 1, area.width, 1}, PLAYLIST_SEPARATOR,
                     alpha);
    for (auto [button, label] : {std::pair{LEFT_BUTTON, left}, std::pair{RIGHT_BUTTON, right}}) {
        Rect r = offsetBy(button, area);
        fillPlaylistRect(canvas, r, PLAYLIST_BUTTON, alpha);
        // Centred by the measured width; the button is also the clip, so a long label cannot spill
        // out of it.
        float x = r.x + (r.width - float(text_.width(label))) / 2;
        text_.draw(canvas, label, x, r.y + 21, r, PLAYLIST_WHITE, alpha);
    }
    float x = area.x + (area.width - float(text_.width(title))) / 2;
    text_.draw(canvas, title, x, area.y + 28, {area.x, area.y, area.width, BAR_HEIGHT},
               PLAYLIST_TEXT, alpha);
}

void PlaylistController::drawEditor(uint32_t* canvas, Rect area, float alpha) const {
    drawBar(canvas, area, alpha, "Done", "Playlist", "Add");
    int rows = numberOfRows();
    for (int row = 0; row < rows; ++row) {
        float y = area.y + BAR_HEIGHT + float(row) * ROW_HEIGHT;
        if (y >= area.y + area.height) {
            break;  // rows below the screen are not drawn
        }
        Rect line{area.x, y, area.width, ROW_HEIGHT};
        fillPlaylistRect(canvas, {area.x + 10, y + 12, 20, 20}, PLAYLIST_DELETE, alpha);
        fillPlaylistRect(canvas, {area.x + 14, y + 21, 12, 2}, PLAYLIST_WHITE, alpha);
        // The clip ends 4 short of the handle zone, so a long title is cut off before the handle.
        Rect textClip{area.x + DELETE_RIGHT, y, HANDLE_LEFT - DELETE_RIGHT - 4, ROW_HEIGHT};
        // The row count came from an earlier lock; if the row has gone since, titleAt answers an
        // empty text.
        text_.draw(canvas, titleAt(row), area.x + DELETE_RIGHT + 4, y + 28, textClip, PLAYLIST_TEXT,
                   alpha);
        for (float bar : {15.0f, 21.0f, 27.0f}) {
            fillPlaylistRect(canvas, {area.x + HANDLE_LEFT + 12, y + bar, 26, 2}, PLAYLIST_HANDLE,
                             alpha);
        }
        fillPlaylistRect(canvas, {line.x, y + ROW_HEIGHT - 1, line.width, 1}, PLAYLIST_SEPARATOR,
                         alpha);
    }
}

void PlaylistController::drawPicker(uint32_t* canvas, Rect area, float alpha) const {
    drawBar(canvas, area, alpha, "Cancel", "Songs", "Done");
    if (!library_) {
        return;
    }
    // Read without the lock, which guards the playlist and not this const library.
    const std::vector<Item>& items = library_->items();
    for (size_t i = 0; i < items.size(); ++i) {
        float y = area.y + BAR_HEIGHT + float(i) * ROW_HEIGHT;
        if (y >= area.y + area.height) {
            break;
        }
        bool picked = std::find(picked_.begin(), picked_.end(), int(i)) != picked_.end();
        if (picked) {
            // Filled before the tick and the title, which it would otherwise cover.
            fillPlaylistRect(canvas, {area.x, y, area.width, ROW_HEIGHT}, PLAYLIST_PICKED, alpha);
            text_.draw(canvas, "\u2713", area.x + 290, y + 28, {area.x, y, area.width, ROW_HEIGHT},
                       PLAYLIST_BUTTON, alpha);
        }
        text_.draw(canvas, items[i].title, area.x + 12, y + 28, {area.x, y, 270, ROW_HEIGHT},
                   PLAYLIST_TEXT, alpha);
        fillPlaylistRect(canvas, {area.x, y + ROW_HEIGHT - 1, area.width, 1}, PLAYLIST_SEPARATOR,
                         alpha);
    }
}
