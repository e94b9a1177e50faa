#pragma once

class UploadList;
class WindowPointer;

// "Add Images or Other File(s)": the files chosen in the file dialog go to the end of the list.
void AddChosenFiles(UploadList& list);

// "Add All Files In Folder": every file with the asked-for extension in a chosen folder and all
// its subfolders, except names that begin with "~".
void AddFolderFiles(UploadList& list, WindowPointer& pointer);
