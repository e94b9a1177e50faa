/* Ferrowind's skin: a Qt style sheet, loaded when the login window first opens. */
QPushButton {
    color: #1f2d3d;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #dfe6ee);
    border: 1px solid #8fa3b8;
    border-radius: 4px;
    padding: 1px 2px;
}
QPushButton:pressed { background: #bcd3ea; }
QPushButton:focus { border: 1px solid #2b6cb0; }
QLineEdit, QListWidget, QTreeWidget {
    background: #ffffff;
    border: 1px solid #9aabbd;
    border-radius: 2px;
    selection-background-color: #2b6cb0;
    selection-color: #ffffff;
}
QLineEdit:focus, QListWidget:focus, QTreeWidget:focus { border: 1px solid #2b6cb0; }
QGroupBox {
    border: 1px solid #b4c2d0;
    border-radius: 4px;
    margin-top: 8px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
    color: #1e3a5f;
}
QProgressBar {
    border: 1px solid #8fa3b8;
    border-radius: 4px;
    text-align: center;
    background: #ffffff;
}
QProgressBar::chunk { background: #4a90c2; border-radius: 3px; }
