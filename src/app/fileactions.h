// What the viewer does with the shown file outside itself: moves it to the desktop's trash,
// puts its picture on the clipboard, shows it in the desktop's file manager.
#pragma once

#include <QImage>
#include <QString>

// Moves the file at path to the user's trash (the freedesktop.org trash, as file managers
// use it). False, with the system's reason in error, when it could not be moved: nothing is
// then deleted.
bool MoveFileToTrash(const QString &path, QString &error);

// The picture on the clipboard, one picture pixel per pixel (without a screen's scale).
void CopyPictureToClipboard(const QImage &picture);

// Asks the desktop's file manager to show the folder of path with the file selected
// (org.freedesktop.FileManager1 on the session bus); where none answers, the folder opens
// with the desktop's handler for folders.
void ShowFileInFolder(const QString &path);
