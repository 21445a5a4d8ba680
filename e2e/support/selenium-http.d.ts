// The HTTP executor's typings are published as 'selenium-webdriver/http', but
// Node's ESM resolver needs the file path.
declare module 'selenium-webdriver/http/index.js' {
  export * from 'selenium-webdriver/http';
}
