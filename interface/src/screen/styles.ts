// The screen's whole style sheet, applied by the script: the entry document carries no styles.

// The system's user-interface font: the first of these that the system has, then its emoji fonts.
const FONT =
  '-apple-system,BlinkMacSystemFont,"Segoe UI",Helvetica,Arial,sans-serif,' +
  '"Apple Color Emoji","Segoe UI Emoji","Segoe UI Symbol"';

// The screen column never gets narrower than its content: in a smaller window the document
// scrolls, rather than squeezing the drop-downs or centring the read-out past the left edge.
// At the window's first size the column is 4 px taller than the view, so the document scrolls by
// a strip of its blank bottom padding, and the engine's overlay scroll bar then repaints the page
// many times a second while the pointer is over it. Where every control is in view (the column's
// 604 px, less its 80 px blank foot), that scroll bar could only ever show blank space: it is
// left out there. In a smaller window it shows as usual.
const CSS = `
*,*::before,*::after{box-sizing:border-box}
html{background:#fff;color:#1a202c;font-family:${FONT};line-height:1.5;color-scheme:light}
body{margin:0}
p{margin:0}
.screen{display:flex;flex-direction:column;align-items:center;min-width:max-content;margin-top:2.5rem;padding:2.5rem}
.selector{display:flex;flex-direction:column;gap:.5rem}
.icon-box{display:flex;flex-direction:column;align-items:center;justify-content:center}
.icon{display:block;width:10rem;height:10rem}
.dropdowns{display:grid;grid-template-columns:repeat(3,1fr)}
.dropdown-box{position:relative;margin:0 .5rem}
.dropdown{appearance:none;-webkit-appearance:none;display:block;width:100%;height:2.5rem;margin:0;
padding:0 2rem 1px 1rem;font:inherit;font-size:1rem;line-height:normal;color:#1a202c;background:#fff;
border:1px solid #e2e8f0;border-radius:.375rem;outline:none;
transition:color .2s,background-color .2s,border-color .2s,box-shadow .2s}
.dropdown:hover{border-color:#cbd5e0}
.dropdown:focus-visible{border-color:#3182ce;box-shadow:0 0 0 1px #3182ce}
.dropdown option{background:#fff;color:#1a202c}
.chevron{position:absolute;top:0;right:.5rem;width:1.5rem;height:100%;display:flex;
align-items:center;justify-content:center;color:#1a202c;pointer-events:none}
.arrow{display:flex;align-items:center;justify-content:center;width:1.25rem;height:1.25rem}
.arrow::before{content:"";width:.5rem;height:.5rem;border:solid currentColor;
border-width:0 2px 2px 0;transform:translateY(-2.5px) rotate(45deg)}
.button{display:inline-flex;align-items:center;justify-content:center;height:2.5rem;min-width:2.5rem;
margin:0;padding:0 1rem;font:inherit;font-size:1rem;font-weight:600;line-height:1.2;white-space:nowrap;
border:none;border-radius:.375rem;outline:none;
transition-property:background-color,border-color,color,fill,stroke,opacity,box-shadow,transform;
transition-duration:.2s}
.set-time{margin:.5rem;background:#bee3f8;color:#1a202c}
.start-pause{background:#ff6347;color:#fff}
.reset{margin:0 1.25rem;background:#90cdf4;color:#1a202c}
.button:hover{background:#e2e8f0}
.button:active{background:#cbd5e0}
.button:focus-visible{box-shadow:0 0 0 3px rgba(66,153,225,.6)}
.readout{font-size:4.5rem;font-weight:700;line-height:1.5;color:#008080;text-align:center;white-space:nowrap}
.buttons{display:flex;margin-top:1.5rem}
.closing{height:0;margin-top:2.5rem}
@media (min-width:600px) and (min-height:524px){html{scrollbar-width:none}}
.unseen{position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;overflow:hidden;
clip:rect(0,0,0,0);clip-path:inset(50%);white-space:nowrap}
`;

export function applyStyles(doc: Document): void {
  const style = doc.createElement("style");
  style.textContent = CSS;
  doc.head.append(style);
}
