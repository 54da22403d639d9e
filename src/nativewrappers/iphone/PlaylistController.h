// PlaylistController: the playlist editor, a portrait view of the whole
// screen drawn in software. A bar with Done (closes the editor: playlistClose)
// and Add (shows the picker); a row per song of the list with its title, a
// delete button on the left and a drag handle on the right (drag it to
// another row to move the song); every row is editable and movable. The
// picker lists the music library with multiple selection (a tap selects or
// deselects a song; the chosen songs keep the order they were tapped in), with
// Cancel and Done; Done appends them to the list (a song may be listed more
// than once). Only portrait. The content array is the wrapper's list itself,
// edited under the wrapper's lock. UI thread only; made with std::make_shared.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MusicLibrary.h"
#include "platform/SoftwareText.h"
#include "platform/View.h"

class PlaylistController : public platform::View, private platform::TouchDelegate {
  public:
    using Item = platform::MusicLibrary::Item;

    // The editor's fade in and out, in ms.
    static constexpr int64_t FADE_MS = 500;
    static constexpr float BAR_HEIGHT = 44;
    static constexpr float ROW_HEIGHT = 44;
    // Buttons of both bars, in view points.
    static constexpr platform::Rect LEFT_BUTTON{6, 7, 70, 30};
    static constexpr platform::Rect RIGHT_BUTTON{244, 7, 70, 30};
    // A row's delete button and drag handle start at these x positions.
    static constexpr float DELETE_RIGHT = 40;
    static constexpr float HANDLE_LEFT = 270;

    explicit PlaylistController(platform::MainQueue& queue);
    ~PlaylistController() override;

    void setContentArray(std::shared_ptr<std::vector<Item>> list, std::mutex* lock);
    std::shared_ptr<std::vector<Item>> contentArray() const { return list_; }
    void setLibrary(std::shared_ptr<const platform::MusicLibrary> library);
    // Picks up a list changed elsewhere (and closes the picker).
    void reloadData();

    static bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }

    // The table's content.
    int numberOfRows() const;
    std::string titleAt(int row) const;
    // Delete and move, as the row buttons do them; rows out of range are ignored.
    void commitDelete(int row);
    void moveRow(int from, int to);

    void addButtonPressed();
    void backButtonPressed();
    bool pickerShown() const { return pickerShown_; }
    // In the picker: selects or deselects the library's song at `index`.
    void pickerToggle(int index);
    void mediaPickerDone();
    void mediaPickerDidCancel();

  protected:
    void draw(uint32_t* canvas, platform::Rect area, float alpha) const override;

  private:
    void touchBegan(platform::View& view, platform::Point at) override;
    void touchMoved(platform::View& view, platform::Point at) override;
    void touchEnded(platform::View& view, platform::Point at) override;
    void touchCancelled(platform::View& view, platform::Point at) override;

    void drawEditor(uint32_t* canvas, platform::Rect area, float alpha) const;
    void drawPicker(uint32_t* canvas, platform::Rect area, float alpha) const;
    void drawBar(uint32_t* canvas, platform::Rect area, float alpha, const char* left,
                 const char* title, const char* right) const;
    int rowAt(float y, int rows) const;

    std::shared_ptr<std::vector<Item>> list_;
    std::mutex* lock_ = nullptr;
    std::shared_ptr<const platform::MusicLibrary> library_;
    bool pickerShown_ = false;
    std::vector<int> picked_;  // library indices in the order tapped
    platform::SoftwareText text_{17};
    // The touch under way.
    platform::Point touchStart_;
    int dragRow_ = -1;
};
