// The yardstick: a bare ncurses program that draws one line and waits for a key.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  mvaddstr(0, 0, "SELECTION (1 - 2) >? ");
  refresh();
  getch();
  endwin();
}
