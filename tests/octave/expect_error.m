function expect_error(f, text)
  % Calls f and asserts that it raises an error whose message contains text.
  try
    f();
  catch err
    assert(! isempty(strfind(err.message, text)), ...
           'expected "%s", got "%s"', text, err.message);
    return;
  end
  error('expected an error containing "%s"', text);
end
