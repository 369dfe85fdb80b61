# cmake -DIN=FILE -DOUT=FILE -P WindowsText.cmake: FILE as Windows text, each
# line ending in CR LF, as Notepad and every other Windows program expect it.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
