#pragma once
// kestrel's picture, as dist/icons/kestrel.svg shows it: the bird with its wings spread. The icon
// of the wizard and its message boxes, in their usual sizes.

#include <QIcon>
#include <QPixmap>

QPixmap KestrelPicture(int size);
QIcon KestrelIcon();

// What main() makes the application at its start: named "Kestrel", with the desktop file
// "kestrel" and KestrelIcon() as the icon every window inherits. Needs the QApplication.
void ApplyKestrelIdentity();
