// The program's Italian messages, in code page 850, each written once: the
// failures and notices that the screens and the command interpreter show.
// The screens' own labels, titles and status bars stay with their screens.
#pragma once

// A file or an archive that cannot be opened or read.
constexpr const char* CANNOT_OPEN_FILE = "Impossibile aprire il file";
// An archive that cannot be created, written or replaced.
constexpr const char* CANNOT_CREATE_FILE = "Impossibile creare il file";
// The listings that could not be written whole.
constexpr const char* CANNOT_LIST_ARCHIVES = "Impossibile creare l'elenco degli archivi";
constexpr const char* CANNOT_LIST_FOLDER = "Impossibile creare l'elenco della cartella";
// An archive that changed or went since the search.
constexpr const char* ARCHIVE_CHANGED = "Archivio modificato: ripeti la ricerca";
// Walking the media: a catalogue without archives, a folder that the medium
// does not hold (its archive changed since the search), an archive that
// changed while its folders were read.
constexpr const char* NO_MEDIA = "Nessun supporto nel catalogo";
constexpr const char* FOLDER_NOT_IN_MEDIUM = "Cartella non presente nel supporto";
constexpr const char* MEDIUM_CHANGED = "Archivio modificato durante la lettura";
// Updating the connected media: none has a record of where it lies, a
// medium being captured (the lines so far follow), one whose medium is not
// there now, and why one could not be updated (beside the creation's own
// failures); at the end, how many were updated of how many.
constexpr const char* NO_RECORDED_MEDIA =
    "Nessun supporto da aggiornare: nessun archivio ha la scheda del suo supporto";
constexpr const char* UPDATING = "aggiornamento in corso . . . ";
constexpr const char* ENTRIES_SO_FAR = " voci";
constexpr const char* NOT_CONNECTED = "non collegato";
constexpr const char* BAD_MEDIUM_NAME = "nome non valido";
constexpr const char* NO_MEDIUM_RECORD = "scheda del supporto illeggibile";
constexpr const char* MEDIUM_RECORD_NOT_SAVED = "scheda del supporto non salvata";
constexpr const char* CANNOT_ENTER_MEDIUM = "cartella del supporto non accessibile";
constexpr const char* CANNOT_ENTER_CATALOGUE = "cartella del catalogo non accessibile";
constexpr const char* CANNOT_COMPARE = "archivio illeggibile: confronto impossibile";
constexpr const char* SHORT_UNREADABLE_FOLDERS = "cartelle non leggibili";
constexpr const char* MEDIA_UPDATED = "%d/%d aggiornati - ";
// The paths of a medium's hits being worked out.
constexpr const char* REBUILDING_PATHS = "Ricostruzione dei percorsi in corso . . .";
// A medium's entries being found again in its archive.
constexpr const char* READING_ENTRIES = "Lettura delle voci in corso . . .";
// A medium's folders being read from its archive, on its first walk.
constexpr const char* READING_FOLDERS = "Lettura delle cartelle in corso . . .";
// Beside a long walk's progress: Esc stops it.
constexpr const char* STOP_WITH_ESC = "ESC interrompe";
// A capture that ends before its first or second heading line ends.
constexpr const char* LINE_COUNT_ERROR_1 = "Errore numero di righe 1";
constexpr const char* LINE_COUNT_ERROR_2 = "Errore numero di righe 2";
constexpr const char* TREE_CREATED = "Tree creato con successo!";
// The folders of a tree that could not be read: one, and N of them.
constexpr const char* ONE_UNREADABLE_FOLDER = "1 cartella non leggibile: nell'archivio risulta vuota";
constexpr const char* UNREADABLE_FOLDERS = " cartelle non leggibili: nell'archivio risultano vuote";
constexpr const char* PRESS_A_KEY = "Premere un tasto per continuare . . .";
// A terminal smaller than the screen: needed and actual sizes follow.
constexpr const char* WINDOW_TOO_SMALL = "Finestra troppo piccola: servono %dx%d, ora %dx%d";

// The command interpreter's answers.
constexpr const char* SHELL_SYNTAX_ERROR = "Sintassi del comando errata.";
constexpr const char* SHELL_NOT_FOUND = "Impossibile trovare ";
constexpr const char* SHELL_FILE_NOT_FOUND = "Impossibile trovare il file specificato.";
constexpr const char* SHELL_PATH_NOT_FOUND = "Impossibile trovare il percorso specificato.";
constexpr const char* SHELL_BAD_PARAMETER = "Parametro non valido - ";
constexpr const char* SHELL_NOT_A_COMMAND =
    "' non \x8A riconosciuto come comando interno o esterno,\r\n un programma eseguibile o un file batch.";
