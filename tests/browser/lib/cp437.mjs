// Code page 437 as the screen of a PC shows it, the control codes 1-31 and
// 127 as their glyphs; code 0 is a blank.
const controls = '\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const upper =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»' +
  '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

export const glyphs = (() => {
  const table = [...controls];
  for (let code = 32; code < 127; ++code) table.push(String.fromCharCode(code));
  table.push('⌂', ...upper);
  if (table.length !== 256) throw new Error(`the code page table has ${table.length} entries`);
  return table;
})();

// The text a browser should show for the given bytes.
export function decodeCp437(bytes) {
  let text = '';
  for (const byte of bytes) text += glyphs[byte];
  return text;
}
