% Argument reading in the real host: an identifier for every kind of
% error, classes checked before counts, complex values refused where only
% real ones are read, single arguments giving the bits of the double call,
% and warnings issued once per module load.
1;
x1 = [0.1; 0.2; -1.5];  x2 = [0.3; -0.4; 2];  d = [1; 2i; -1];  f = magic(4) + 1i;
% 2^64 elements, which a 64-bit count overflows; few columns, so that the
% host holds it in little memory.
huge = sparse(2^50, 2^14);
A = magic(3);  B = [1 2 3; 4 5 6];  P = eye(3);  w = [1 2 3];  c = [1; 1i; 2];

% function, arguments, number of outputs, identifier kind, part of the message
cases = {
  @nufft2_adjoint, {x1, x2, d, 8, 6}, 2, 'tooManyOutputs', '2 outputs were requested, but there is only one';
  @paired_products, {A, B, P, 3, w, c}, 3, 'tooManyOutputs', 'there are only two: [X, Y] = paired_products';
  @nufft2_forward, {x1, x2}, 1, 'missingArgument', 'Input format: [xi1, xi2, data]';
  @truncated_product, {A, B}, 1, 'missingArgument', 'argument L is missing';
  @truncated_product, {A, B, 2, 1}, 1, 'tooManyInputs', '4 arguments were given, but truncated_product takes 3: [A, B, L]';
  @legendre_table, {0.5, 3, 1}, 1, 'tooManyInputs', '3 arguments were given, but legendre_table takes 2';
  @nufft2_adjoint, {{x1}, x2, d, 16, 16}, 1, 'badType', 'xi1 must be a full (non-sparse) double or single array (got a 1 x 1 cell array)';
  @nufft2_adjoint, {x1, x2, struct('a', 1), 16, 16}, 1, 'badType', 'data must be a full';
  @nufft2_adjoint, {huge, huge, 1, 1, 1}, 1, 'badType', 'xi1 must be a full (non-sparse) double or single array (got a 1125899906842624 x 16384 sparse double array)';
  @legendre_table, {int8(1), 2}, 1, 'badType', 'x must be a full';
  @nufft2_adjoint, {x1, x2, d(1:2), 8, 6}, 1, 'sizeMismatch', 'Inconsistent size of positions and data';
  @nufft2_adjoint, {x1, x2, d, 0, 6}, 1, 'badSize', 'N1 must be a finite number of at least 1 (got 0)';
  @nufft2_adjoint, {x1, x2, d, [16 16], 1e-6}, 1, 'notScalar', 'N1 must be a scalar (got a 1 x 2 array); N1 and N2 are two separate scalar arguments';
  @nufft2_forward, {x1, x2, f, [1e-3 1e-9]}, 1, 'notScalar', 'tol must be a scalar (got a 1 x 2 array)';
  @nufft2_adjoint, {x1, x2, d, 8 + 1i, 6}, 1, 'complexArgument', 'N1 must be real, but it is complex (imaginary part 1)';
  @nufft2_forward, {x1, x2, f, complex(1e-6, 1e-9)}, 1, 'complexArgument', 'tol must be real';
  @nufft2_adjoint, {x1, x2, d, 8, true}, 1, 'badType', 'N2 must be a real numeric scalar (got a 1 x 1 logical array)';
  @nufft2_adjoint, {x1, x2, d, sparse(8), 6}, 1, 'badType', 'N1 must be a real numeric scalar (got a 1 x 1 sparse double array)';
  @nufft2_adjoint, {x1, x2, d, 8, 6, [], 'extra'}, 1, 'tooManyInputs', '7 arguments were given, but nufft2_adjoint takes at most 6';
  @nufft2_forward, {x1, x2, f, 1e-6, 'extra', 3}, 1, 'tooManyInputs', '6 arguments were given, but nufft2_forward takes at most 4';
  @nufft2_forward, {x1, x2, f, 4, 4}, 1, 'tooManyInputs', 'the forward transform takes the grid size from data (N2 x N1 = size(data), here 4 x 4)';
  @nufft2_forward, {x1, x2, f, 32}, 1, 'badTol', 'tol must be a finite number with 0 < tol < 10 (got 32); the forward transform takes the grid size from data';
  @nufft2_adjoint, {x1, x2, repmat(d.', 2, 1), 8, 6}, 1, 'sizeMismatch', 'Inconsistent size of positions and data: K = 3 points, data 2 x 3; data looks transposed (C x K)';
  @nufft2_adjoint, {[x1 x2], x2, d, 8, 6}, 1, 'sizeMismatch', 'Inconsistent size of positions and data: xi1 has 6 elements (3 x 2), xi2 has 3 (3 x 1); xi1 is a 3 x 2 array: pass the two columns';
  @nufft2_adjoint, {x1, x2, d, 2^30, 6}, 1, 'tooLarge', 'N1 = 1073741824 is too large';
  @nufft2_forward, {x1, x2, f, 10}, 1, 'badTol', 'tol must be';
  @nufft2_forward, {[x1; NaN], [x2; 0], f}, 1, 'notFinite', 'xi1 must contain only finite values';
  @nufft2_forward, {x1, x2, ones(2, 2, 2, 2)}, 1, 'badDimensions', 'data must be an N2 x N1 array or an N2 x N1 x C stack';
  @truncated_product, {A, B, NaN}, 1, 'badCount', 'L must be a number';
  @truncated_product, {A, B, 4}, 1, 'tooSmall', 'B must have at least 4 columns';
  @nufft2_adjoint, {x1 + 1i * x2, x1 + 1i * x2, d, 8, 6}, 1, 'complexArgument', 'xi1 must be real, but it is complex (the imaginary part of element 1 is 0.3); pass real(k), imag(k) as xi1, xi2';
  @paired_products, {A, B, P + 0.5i, 3, w, c}, 2, 'complexArgument', 'P must be real';
  @legendre_table, {[0.5; 0.25i], 3}, 1, 'complexArgument', 'x must be real, but it is complex (the imaginary part of element 2 is 0.25)';
  @truncated_product, {single(A) * 1i, B, 2}, 1, 'complexArgument', 'A must be real';
};
for n = 1:rows(cases)
  [fn, args, nout, kind, text] = cases{n, :};
  id = sprintf('gaussgrid:%s:%s', func2str(fn), kind);
  try
    out = cell(1, nout);
    [out{:}] = fn(args{:});
    error('case %d (%s): no error', n, id);
  catch err
    assert(strcmp(err.identifier, id), 'case %d: identifier "%s", expected "%s" (%s)', ...
           n, err.identifier, id, err.message);
    assert(! isempty(strfind(err.message, text)), 'case %d: message "%s"', n, err.message);
  end
end

% Single arguments: the bits of the call on their double values, double results.
s = @single;  db = @(v) double(single(v));
r1 = (rand(50, 1) - 0.5) * 16;  r2 = (rand(50, 1) - 0.5) * 12;  dd = randn(50, 1) + 1i * randn(50, 1);
g = randn(12, 16) + 1i * randn(12, 16);
pairs = {
  @() nufft2_adjoint(s(r1), s(r2), s(dd), 16, 12), @() nufft2_adjoint(db(r1), db(r2), db(dd), 16, 12);
  @() nufft2_adjoint(s(r1), s(r2), s(dd), 16, 12, 1e-5), @() nufft2_adjoint(db(r1), db(r2), db(dd), 16, 12, 1e-5);
  @() nufft2_forward(s(r1), r2, s(g)), @() nufft2_forward(db(r1), r2, db(g));
  @() nufft2_forward(s(r1), s(r2), g, 1e-6), @() nufft2_forward(db(r1), db(r2), g, 1e-6);
  @() legendre_table(s(r1 / 8), 5), @() legendre_table(db(r1 / 8), 5);
  @() truncated_product(s(A), s(A), 2), @() truncated_product(db(A), db(A), 2);
  @() paired_products(s(A), s(B), s(P), 3, s(w), s(c)), @() paired_products(A, B, P, 3, w, c);
};
for n = 1:rows(pairs)
  a = pairs{n, 1}();  b = pairs{n, 2}();
  assert(isa(a, 'double') && isequal(a, b), 'single case %d', n);
end
% All-zero imaginary parts are accepted where only real values are read.
assert(isequal(nufft2_adjoint(complex(x1, 0), x2, d, 8, 6), nufft2_adjoint(x1, x2, d, 8, 6)));
assert(isequal(legendre_table(complex([0.5; 0.25], 0), 3), legendre_table([0.5; 0.25], 3)));

% Warnings once per module load: the accuracy warning of an iterative loop,
% and legendre_table reading only the first column of x.  The calls are
% text: a function handle would keep the module loaded through clear.
clear cases pairs fn;
warns = {
  'gaussgrid:nufft2_forward:singlePrecisionAccuracy', 'nufft2_forward(x1, x2, ones(2, 8192), 1e-5)', 'nufft2_forward';
  'gaussgrid:legendre_table:firstColumnOnly', 'legendre_table(linspace(-1, 1, 5), 3)', 'legendre_table';
};
for n = 1:rows(warns)
  [id, call, module] = warns{n, :};
  clear(module);  % a fresh load: earlier calls may have warned already
  lastwarn('');
  first = eval(call);
  [msg, got] = lastwarn();
  assert(strcmp(got, id), 'warning "%s", expected "%s"', got, id);
  assert(! isempty(strfind(msg, ['clear ' module ' to see it again'])), msg);
  lastwarn('');
  for k = 1:4
    assert(isequal(eval(call), first));
  end
  assert(isempty(lastwarn()), 'repeated warning: %s', lastwarn());
  clear(module);
  eval([call ';']);
  [~, got] = lastwarn();
  assert(strcmp(got, id), 'after clear: "%s"', got);
end
assert(isequal(legendre_table(linspace(-1, 1, 5), 3), legendre_table(-1, 3)));

% Sizes read as the reference reads them: truncated toward zero, of any
% numeric class.
assert(isequal(nufft2_adjoint(x1, x2, d, 8.7, 6.2), nufft2_adjoint(x1, x2, d, 8, 6)));
assert(isequal(nufft2_adjoint(x1, x2, d, int32(8), single(6)), nufft2_adjoint(x1, x2, d, 8, 6)));
assert(isequal(nufft2_forward(x1, x2, f, complex(1e-6, 0)), nufft2_forward(x1, x2, f, 1e-6)));

% Empty batches agree: K x 0 samples give no pages, an N2 x N1 x 0 stack no
% columns; no points with 0 x C samples give C zero pages, [] one.
shapes = {
  nufft2_adjoint(x1, x2, zeros(3, 0), 8, 6), [6 8 0];
  nufft2_forward(x1, x2, zeros(6, 8, 0)), [3 0];
  nufft2_adjoint(zeros(0, 1), zeros(0, 1), zeros(0, 3), 8, 6), [6 8 3];
  nufft2_adjoint([], [], [], 8, 6), [6 8];
};
for n = 1:rows(shapes)
  assert(isequal(size(shapes{n, 1}), shapes{n, 2}), 'empty batch %d: %s', n, mat2str(size(shapes{n, 1})));
  assert(all(shapes{n, 1}(:) == 0));
end
