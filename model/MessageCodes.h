// Every message code of the program, with who sends it and who handles it.
// The platform's own codes (B_REFS_RECEIVED, B_SIMPLE_DATA, B_CANCEL,
// 'TRIM', 'TRIL', ...) live in platform/app/AppDefs.h and
// platform/media/MediaDefs.h.
#pragma once

#include "platform/support/SupportDefs.h"

enum : uint32 {
	// The main menu window -> the application object.
	MSG_OPEN_PROJECT = 'MopP',        // "Open a Project..."
	MSG_OPEN_RECENT = 'open',         // "Open Recent Project..."
	MSG_OPEN_RECENT_ITEM = 'OpRc',    // a project of "Open Recent": "path" the project
	MSG_CLEAR_RECENT = 'ClRc',        // "Clear Menu" of "Open Recent"
	MSG_NEW_PROJECT = 'MNew',         // "New": an empty edit, after the unsaved-changes question
	MSG_SAVE_PROJECT = 'MsvP',        // "Save a Project..." (always asks where)
	MSG_SAVE_CURRENT = 'MSav',        // "Save": to the project's file, asking only the first time
	MSG_IMPORT = '_Mi_',              // "Import a Video..."
	MSG_PROJECT_SETTINGS = 'PrEf',    // "Project Settings"
	MSG_RENDER = 'RnDr',              // "Render"
	MSG_RENDER_CHECKED = 'RnCk',      // RenderStart's check thread -> DrawApp: "status", "error", "force"
	MSG_COPY = 'copy',                // "Copy"
	MSG_CUT = '_cut',                 // "Cut"
	MSG_PASTE = 'past',               // "Paste"
	// Edit menu and the timeline window's keys -> (DrawApp ->) TimeView.
	// Copy, Cut and Paste above take the same road.
	MSG_UNDO = 'EdUn',                // "Undo", Ctrl+Z
	MSG_REDO = 'EdRe',                // "Redo", Ctrl+Shift+Z
	MSG_SPLIT = 'EdSp',               // "Split", S on the timeline
	MSG_SPLIT_AT = 'EdSt',            // "Split" of an item's menu: at "time"
	MSG_DELETE_SELECTED = 'EdDl',     // "Delete" of an item's menu (Delete on the timeline)
	MSG_ZOOM_TO_FIT = 'ZFit',         // "Zoom to Fit", \ on the timeline -> DrawApp -> TimeView
	MSG_TOGGLE_TIMELINE = 'time',     // "TimeLine BoX"
	MSG_TOGGLE_RUSHES = 'RBox',       // "Rush BoX"
	MSG_TOGGLE_FX = 'FBox',           // "Fx BoX"
	MSG_TOGGLE_TRANSITIONS = 'TBox',  // "TransitioN BoX"
	MSG_TOGGLE_PREVIEW = 'PBvw',      // "Preview"
	MSG_ABOUT = 'abou',               // "About..."

	// The file panels -> the application object / the clip bin.
	MSG_SAVE_PANEL = 'save',          // save panel answer -> DrawApp::Save
	MSG_IMPORT_PANEL = '_Mir',        // import panel answer -> rushwin
	MSG_IMPORT_FILES = 'ImFl',        // TimeView -> DrawApp -> rushwin: files dropped on the timeline, "refs"
	MSG_CLIP_INVOKED = 'RuIv',        // a double click on a clip bin entry -> rushwin
	MSG_PREVIEW_CLIP = 'PvCl',        // rushwin -> DrawApp: show the clip "ref" ("length") in the Preview

	// Drags onto the timeline canvas (TimeView).
	MSG_RUSH_DROP = 'RuDp',           // clip bin: "film_width", "film_length" (int64), "ref"
	MSG_FX_DROP = 'FxDp',             // filter box: "filter_width", "filter_type", "ref"
	MSG_TRANSITION_DROP = 'TsDp',     // transition box: "transition_width", "transition_type", "ref"

	// The clip bin.
	MSG_CLIPS_LOADED = 'RuLd',        // ClipLoader (worker thread) -> rushwin: results are ready

	// The timeline window.
	MSG_NEW_SCALE = 'NwSl',           // zoom slider -> TimeWin
	MSG_INSPECT_ITEM = 'PBox',        // TimeView double click -> DrawApp: "Composant"
	MSG_EDIT_CHANGED = 'EdCh',        // TimeView, PopUpWin -> DrawApp: the user changed the edit;
	                                  // "history" (bool) true after an undo or a redo
	                                  // (drop, end of a move or resize, delete, a parameter)
	MSG_TIMELINE_GROW = 'TlGr',       // TimeView -> itself: items need a longer timeline
	MSG_PLAYHEAD_MOVED = 'PlHd',      // TimeView -> DrawApp: the playhead moved or playback changed
	                                  // speed ("time", int64; "speed", double, 0 when stopped)
	MSG_TOGGLE_PLAYBACK = 'PbSp',     // Space in any editor window -> DrawApp -> TimeView: play or stop
	MSG_PLAYBACK_TICK = 'PbTk',       // TimeView's ticker -> TimeView: move the playhead on
	MSG_TRACK_MUTE = 'TrMu',          // a track's mute button -> TimeWin: "track" a sound_track
	MSG_EDIT_SEEN = 'EdSn',           // the edit document -> TimeWin: it changed; the header follows
	MSG_PEAKS_READY = 'PkRd',         // the peak worker -> TimeView: a clip's waveform is known
	MSG_TOGGLE_SNAP = 'Snap',         // "Snap to Edges" -> DrawApp -> TimeWin: "source" the item

	// The inspector (PopUpWin).
	MSG_ITEM_TIME = 'Mtim',           // time_control
	MSG_ITEM_BEGIN = 'Mbeg',          // begin_control
	MSG_ITEM_DURATION = 'Mend',       // duration_control
	MSG_ITEM_VOLUME = 'Mvol',         // volume_control (clips)
	MSG_ITEM_VOLUME_SLID = 'Mvsl',    // volume_slider: moved ("moving") or let go
	MSG_ITEM_MUTE = 'Mmut',           // mute_box (clips)
	MSG_ITEM_FADE_IN = 'Mfin',        // fade_in_control (sounds of the audio track)
	MSG_ITEM_FADE_OUT = 'Mfou',       // fade_out_control (sounds of the audio track)
	MSG_ITEM_OK = 'M_ok',             // ok_button
	MSG_ITEM_CHANGED = 'PopD',        // PopUpWin -> DrawApp: redraw the TimeView

	// The preview window (PreviewWin).
	MSG_PREVIEW_FRAME = 'PvFr',       // its feed (worker thread) -> PreviewWin: a picture is made
	MSG_PREVIEW_STREAM_FRAME = 'PvSf', // PreviewStream's presenter thread -> PreviewWin: a frame is due

	// The render window (RenderWin).
	MSG_RENDER_TICK = 'RwTk',         // its ticker -> RenderWin: show the progress
	MSG_RENDER_CANCEL = 'RwCn',       // "Cancel" / "Close"
	MSG_RENDER_PLAY = 'RwPl',         // "Play" -> RenderWin, which posts refs to DrawApp
	MSG_RENDER_SHOW = 'RwSh',         // "Show in Folder"
	MSG_RENDER_NO_FOLDER = 'RwNf',    // launcher thread -> RenderWin: no program showed the folder

	// The application's own ticker -> DrawApp: write the recovery copy when due.
	MSG_RECOVERY_TICK = 'RcTk',

	// The project settings window (ProjectPrefsWin).
	MSG_FORMAT_CHOSEN = 'fMTS',       // FileFormatMenuItem
	MSG_AUDIO_CODEC_CHOSEN = 'aCSL',  // CodecMenuItem (audio)
	MSG_VIDEO_CODEC_CHOSEN = 'vCSL',  // CodecMenuItem (video)
	MSG_PICTURE_CHOSEN = 'piCS',      // "Picture size" and "Frame rate" items: ask the encoders again
	MSG_CHOOSE_OUTPUT = 'stCV',       // "Choose..."
	MSG_OUTPUT_PANEL = 'cNCV',        // its save panel's answer
	MSG_SETTINGS_SAVE = 'cVTB',       // "Save"
	MSG_SETTINGS_CHOSEN = 'MedF',     // ProjectPrefsWin -> DrawApp: copy the selections
	MSG_SETTINGS_CANCEL = 'PrCn',     // the close box or Escape in Project Settings
};
