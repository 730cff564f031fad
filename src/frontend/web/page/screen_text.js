// The screen's text, for assistive technology and for copying: the title's
// rows as the text screen holds them, the page's lines as the program
// wrote them, each with its place. The list is a polite live region that
// the program's host fills only once the screen is settled (at a wait for a
// key, at the end), and only with what changed: lines added to the same
// screen are added, a new screen replaces the list. The Text button shows
// it on the page too; it is always in the accessibility tree.

const kTitles = {
  text: 'The screen as text: the text screen',
  page: 'The screen as text: the page',
  blank: 'The screen as text: the screen is blank',
};

function sameLine(a, b) {
  return a.row === b.row && a.column === b.column && a.text === b.text;
}

export class ScreenTextView {
  constructor(section, title, list, toggle) {
    this.section = section;
    this.title = title;
    this.list = list;
    this.toggle = toggle;
    this.textScreen = null;
    this.lines = [];
    toggle.addEventListener('click', () => this.setShown(section.classList.contains('visually-hidden')));
  }

  setShown(shown) {
    this.section.classList.toggle('visually-hidden', !shown);
    this.toggle.setAttribute('aria-expanded', String(shown));
  }

  // The text now on the screen: `lines` of { row, column, text }.
  show(textScreen, lines) {
    const continues = textScreen === this.textScreen && this.lines.length <= lines.length &&
                      this.lines.every((line, i) => sameLine(line, lines[i]));
    if (continues && lines.length === this.lines.length) return;
    if (!continues) this.list.replaceChildren();
    for (const line of lines.slice(continues ? this.lines.length : 0)) {
      this.list.append(this.item(line));
    }
    this.textScreen = textScreen;
    this.lines = lines;
    this.title.textContent = lines.length === 0 ? kTitles.blank : kTitles[textScreen ? 'text' : 'page'];
  }

  // A run starts: nothing is known of its screen yet.
  clear() {
    this.list.replaceChildren();
    this.textScreen = null;
    this.lines = [];
    this.title.textContent = kTitles.blank;
  }

  item(line) {
    const item = document.createElement('li');
    const place = document.createElement('span');
    place.className = 'place';
    place.textContent = `row ${line.row}, column ${line.column}:`;
    const text = document.createElement('span');
    text.className = 'text';
    text.textContent = line.text;
    item.append(place, ' ', text);
    return item;
  }
}
